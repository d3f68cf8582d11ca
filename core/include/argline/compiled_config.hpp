// TEMPORARY SHIM (not committed): stands in for the core helper's work.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include "argline/run_parser.hpp"
namespace argline {
class CompiledConfig {
 public:
  explicit CompiledConfig(ParserConfig c) : c_(std::move(c)) {}
  const ParserConfig& config() const { return c_; }
 private:
  ParserConfig c_;
};
inline CompiledConfig compile(ParserConfig c) { return CompiledConfig(std::move(c)); }
inline ParsedValues run_parser(std::string_view text, const CompiledConfig& c) {
  return run_parser(std::string(text), ParserConfig(c.config()));
}
}  // namespace argline
