// Sums a callgrind output file by the object the instructions ran in, so that
// the cost test can hold the program's own code to its budget: what Qt, the C
// and C++ libraries and the loader execute moves with a library update or with
// the processor (glibc picks its memcpy by the CPU's features), the program's
// own code only with the program and the compiler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cost {

struct Counted {
  int64_t Own = 0;    // instructions executed in the code of `object`
  int64_t Total = 0;  // in every object
};

// The instructions of a callgrind output file (positions "line" or "instr line", Ir the first event), those
// of `object` apart. Empty when the file cannot be read or is not such a file.
std::optional<Counted> CountByObject(const std::string& path, const std::string& object);

}  // namespace cost
