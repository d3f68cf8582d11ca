// What one environment keeps for the calls of its `parser` function: the
// configurations it compiled lately, and the longest string its host makes.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "argline/parsed_values.hpp"
#include "config_cache.hpp"
#include "encoded_result.hpp"
#include "known_keys.hpp"
#include "kept_buffer.hpp"

namespace argline::addon {

struct Environment {
  boundary::ConfigCache configs;
  // What the last call parsed with, for a call that sends kSameConfiguration;
  // it stays valid until the next call compiles another.
  const boundary::CachedConfig* last_config = nullptr;
  // The text and the packed configuration of the running call, their room
  // kept from call to call within its bound; no call runs inside another's
  // native part.
  KeptBuffer text;
  KeptBuffer packed;
  // A long string's UTF-16 units, on their way to `text` or `packed`.
  KeptBuffer units;
  // A result's UTF-8 strings as UTF-16 units, on their way to the host.
  KeptBuffer wide;
  // Whether the last long text, and the last long packed configuration,
  // were ASCII (see read_string).
  bool long_text_ascii = true;
  bool long_packed_ascii = true;
  // The parsed values of the running call; a short result's room is kept
  // for the next.
  ParsedValues values;
  boundary::EncodedResult result;
  // The keys the script holds by slot (see known_keys.hpp).
  boundary::KnownKeys known_keys;
  // The words the script shares with every call that is not made inside
  // another (see use_words_entry): held here, so that a call need not pass
  // them and have them looked up again. The reference keeps their buffer
  // alive, and so `words` valid, until the script names other words.
  napi_ref words_ref = nullptr;
  std::span<std::int32_t> words;
  // Until the script says otherwise: V8's longest string on 64-bit hosts.
  std::size_t max_string_bytes = (std::size_t{1} << 29) - 24;

  // Ties the life of `data` to `function`, which holds it as its callback
  // data: it goes when the function goes, at the latest when the environment
  // shuts down. False (and `data` released) when the host refuses; the
  // function must then not be used.
  //
  // Example:
  //   auto data = std::make_unique<Environment>();
  //   napi_create_function(env, "parse", 5, entry, data.get(), &function);
  //   Environment::tie(env, function, std::move(data));
  //   // each call gets it back through napi_get_cb_info
  static bool tie(napi_env env, napi_value function, std::unique_ptr<Environment> data);
};

}  // namespace argline::addon
