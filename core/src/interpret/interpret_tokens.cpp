/*
 * Interprets a list of tokens found beforehand, in order, with rules built for this one call.
 */
#include "argline/interpret_tokens.hpp"

#include "interpret/token_interpreter.hpp"

namespace argline {

void interpret_tokens(std::span<const Token> tokens,
                      std::span<const std::string_view> option_names,
                      std::span<const std::string_view> prefixes,
                      std::span<const std::string_view> separators,
                      ParsedValues& values) {
  const detail::TokenRules rules(option_names, prefixes, separators);
  // With no text given, searches stay within each token, as the tokens may view unrelated buffers.
  detail::TokenInterpreter interpret(rules, values);
  for (Token token : tokens) interpret(token);
  interpret.finish();
}

}  // namespace argline
