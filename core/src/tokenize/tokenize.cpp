/*
 * Collects the tokens that the walk hands to its callback into one vector, in text order.
 */
#include "argline/tokenize.hpp"

#include "tokenize/token_walk.hpp"

namespace argline {

std::vector<Token> tokenize(std::string_view text, std::span<const QuotePair> pairs) {
  std::vector<Token> tokens;
  detail::for_each_token(text, pairs,
                         [&tokens](Token token) { tokens.push_back(token); });
  return tokens;
}

}  // namespace argline
