// Sets one property as sloppy code does: a name that Object.prototype holds
// read-only or as a getter alone is skipped without a word, and anything a
// setter throws reaches the caller. The result filler takes it where the
// host loads CommonJS, for it costs less than telling such names first.
// (No 'use strict' here, on purpose.)
module.exports = function assign(object, key, value) {
  object[key] = value;
};
