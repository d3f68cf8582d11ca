'use strict';

// The messages the module throws, written out once. The sentence around a
// value description is the module's own; the description between backticks
// and the suffixes follow fixed rules.
const messages = {
  missingField: (field) => `Missing field \`${field}\``,
  missingName: 'Missing field `name` on ParserConfig.options',
  notAnArray: (field) => `Given napi value is not an array on ParserConfig.${field}`,
  conversion: (description) => `Failed to convert value \`${description}\` into a string`,
  fieldSuffix: (field) => ` on ParserConfig.${field}`,
  optionSuffix: ' on OptionConfig.name on ParserConfig.options',
  nulInKey: (position) => `nul byte found in provided data at position: ${position}`,
};

module.exports = { messages };
