#include "bench/cost/callgrind_count.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace cost {

namespace {

// The name an "ob=" line gives: "(id) name" defines id, "(id)" refers to one defined before, "name" alone
// is uncompressed.
std::string ObjectName(std::string_view value, std::map<std::string, std::string>& names) {
  if (value.empty() || value.front() != '(') return std::string(value);
  const size_t close = value.find(')');
  if (close == std::string_view::npos) return std::string(value);
  const std::string id(value.substr(0, close + 1));
  std::string_view name = value.substr(close + 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (!name.empty()) names[id] = std::string(name);
  return names[id];
}

bool StartsCostLine(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '*'; }

}  // namespace

std::optional<Counted> CountByObject(const std::string& path, const std::string& object) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::map<std::string, std::string> names;
  std::string current;
  int positions = 1;
  bool header = false, callCost = false;
  int64_t summary = -1;
  Counted counted;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view text(line);
    if (text.empty()) continue;
    if (StartsCostLine(text.front())) {
      // The line after "calls=" holds the inclusive cost of the call, already counted where the callee ran.
      if (callCost) {
        callCost = false;
        continue;
      }
      std::istringstream fields(line);
      std::string field;
      for (int i = 0; i < positions && fields >> field; ++i) {
      }
      int64_t ir = 0;
      if (fields >> field) {
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ir);
        if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
      }
      counted.Total += ir;
      if (current == object) counted.Own += ir;
    } else if (text.starts_with("ob=")) {
      current = ObjectName(text.substr(3), names);
    } else if (text.starts_with("cob=")) {
      ObjectName(text.substr(4), names);  // may define a name a later "ob=" refers to
    } else if (text.starts_with("calls=")) {
      callCost = true;
    } else if (text.starts_with("positions:")) {
      positions = text.find("instr") != std::string_view::npos && text.find("line") != std::string_view::npos ? 2 : 1;
    } else if (text.starts_with("events:")) {
      header = text.substr(7).find("Ir") != std::string_view::npos;
    } else if (text.starts_with("summary:") || text.starts_with("totals:")) {
      std::istringstream(line.substr(line.find(':') + 1)) >> summary;
    }
  }
  // The lines summed by object must add up to callgrind's own total, or the file was read wrongly.
  if (!header || counted.Total != summary) return std::nullopt;
  return counted;
}

}  // namespace cost
