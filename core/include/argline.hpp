// The argline core: parse one line of command text into named values.
#pragma once

#include "argline/compiled_config.hpp"
#include "argline/interpret_tokens.hpp"
#include "argline/parsed_values.hpp"
#include "argline/run_parser.hpp"
#include "argline/tokenize.hpp"
#include "argline/types.hpp"
