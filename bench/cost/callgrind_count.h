// Sums a callgrind output file by the object the instructions ran in: the
// cost test holds the program's own code and the whole work (Qt, the C and
// C++ libraries and the loader included) each to a budget of its own. The own
// count moves only with the program and the compiler; the whole one also with
// a library update, and it sees a fault of ours that asks Qt for more work.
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
