// What a read of a configuration found, as it crosses into the parse, and
// where a read puts what it finds while it compares it with a configuration
// read before.
//
// The packed form:
//   packed  every text of the configuration in read order (option names,
//           prefixes, separators, then each quotes entry's texts), each
//           followed by U+0000, so that a lone surrogate at the end of one
//           text never pairs with the start of the next;
//   shape   an Int32Array: shape[0] is the number of its words in use, then
//           the option count and each name's length, the prefix count and
//           lengths, the separator count and lengths, the quotes entry count
//           and, per entry, its text count and lengths. Lengths count UTF-16
//           code units, which the packed string's UTF-8 form gives back.
//
// Example: { options: [{ name: 'file' }], prefixes: ['--'], separators: ['='],
// quotes: [['"', '"']] } packs as 'file\0--\0=\0"\0"\0' with the shape
// [11, 1, 4, 1, 2, 1, 1, 1, 2, 1, 1].

import { NativeInt32Array, append, newList } from './primordials.mjs';
import { wellFormed } from './call_error.mjs';
import { COLLECTOR_KEY } from './shared_rules.mjs';

// The four top-level counts come first among a read's counts.
const TOP_LEVEL_COUNTS = 4;

// A configuration as it crosses: what the read found, in read order (the
// list counts: options, prefixes, separators, quotes, then each quotes
// entry's; and the texts), the packed string and shape made of them, and
// the option names as the result's keys (well-formed, then "__text"). Never
// changed once made, but for what the parse calls it by (`keptBy`, `keptId`).
export class PackedInput {
  // The parse that keeps this configuration compiled under an id of its
  // own, and that id: sent in place of the packed form while `keptBy` is
  // still the parse in use. Set by the boundary that crosses.
  keptBy = null;
  keptId = 0;

  constructor(counts, countCount, texts, textCount) {
    this.counts = copyOf(counts, countCount);
    this.texts = copyOf(texts, textCount);
    this.countCount = countCount;
    this.textCount = textCount;
    let packed = '';
    for (let i = 0; i < textCount; i++) {
      packed += texts[i];
      packed += '\0';
    }
    this.packed = packed;
    // The shape: each list's count, then its texts' lengths, in read order.
    const shape = new NativeInt32Array(1 + countCount + textCount);
    let at = 1;
    let text = 0;
    const list = (count) => {
      shape[at++] = count;
      for (let i = 0; i < count; i++) shape[at++] = texts[text++].length;
    };
    for (let i = 0; i < TOP_LEVEL_COUNTS - 1; i++) list(counts[i]);
    shape[at++] = counts[TOP_LEVEL_COUNTS - 1];
    for (let i = TOP_LEVEL_COUNTS; i < countCount; i++) list(counts[i]);
    shape[0] = at;
    this.shape = shape;
    this.names = newList();
    for (let i = 0; i < counts[0]; i++) append(this.names, wellFormed(texts[i]));
    append(this.names, COLLECTOR_KEY);
  }

  // Whether the read in `writer` found exactly this configuration.
  equals(writer) {
    if (writer.countCount !== this.countCount || writer.textCount !== this.textCount) return false;
    for (let i = 0; i < this.countCount; i++) if (writer.counts[i] !== this.counts[i]) return false;
    for (let i = 0; i < this.textCount; i++) if (writer.texts[i] !== this.texts[i]) return false;
    return true;
  }
}

function copyOf(list, count) {
  const copy = newList();
  for (let i = 0; i < count; i++) append(copy, list[i]);
  return copy;
}

export const NO_INPUT = new PackedInput([0, 0, 0, 0], TOP_LEVEL_COUNTS, [], 0);

function store(list, index, item) {
  if (index === list.length) append(list, item);
  else list[index] = item;
}

// Where one read puts what it finds. While everything so far equals what a
// configuration read before (`base`) holds at the same place, nothing is
// stored, and a read that ends so gives that configuration again. Counts
// and texts are kept apart, so that each comparison is of one kind.
export class InputWriter {
  base = NO_INPUT;
  same = true;
  counts = newList();
  countCount = 0;
  texts = newList();
  textCount = 0;
  // The lists read, in read order, each one found to be an array, and those
  // that the base's read found. While every list so far is the known one at
  // its place (`arraysKnown`), none is stored: the read's lists are then
  // the known ones, as far as it has read (see ownArrays).
  arrays = newList();
  arrayCount = 0;
  knownArrays = newList();
  knownCount = 0;
  arraysKnown = true;
  // The element a run of matches stopped at (matchTexts, matchQuotes), and
  // for matchQuotes the entry it stopped in, that entry's length and the
  // place of the element in it (-1 when the entry itself did not match).
  unmatched = undefined;
  unmatchedEntry = undefined;
  unmatchedLength = 0;
  unmatchedAt = -1;

  reset(base, knownArrays, knownCount) {
    this.base = base;
    this.same = true;
    this.countCount = 0;
    this.textCount = 0;
    this.arrayCount = 0;
    this.knownArrays = knownArrays;
    this.knownCount = knownCount;
    this.arraysKnown = true;
    return this;
  }

  // Whether `list` is the array found at this place before: an array stays
  // an array, so it needs no check again.
  isKnownArray(list) {
    return this.arrayCount < this.knownCount && this.knownArrays[this.arrayCount] === list;
  }

  // `list`, an array; `known`, what isKnownArray said of it.
  array(list, known) {
    if (this.arraysKnown) {
      if (known) {
        this.arrayCount++;
        return;
      }
      this.ownArrays();
    }
    store(this.arrays, this.arrayCount++, list);
  }

  // From here on the lists read are stored; those read so far are the
  // known ones.
  ownArrays() {
    for (let i = 0; i < this.arrayCount; i++) store(this.arrays, i, this.knownArrays[i]);
    this.arraysKnown = false;
  }

  count(count) {
    if (this.same) {
      if (this.countCount < this.base.countCount && count === this.base.counts[this.countCount]) {
        this.countCount++;
        return;
      }
      this.differ();
    }
    store(this.counts, this.countCount++, count);
  }

  text(text) {
    if (this.same) {
      if (this.textCount < this.base.textCount && text === this.base.texts[this.textCount]) {
        this.textCount++;
        return;
      }
      this.differ();
    }
    store(this.texts, this.textCount++, text);
  }

  // Reads the elements of `list`, `length` of them, for as long as each is
  // what the base holds at its place, and counts those as read: a text the
  // base holds is a string, so what equals it needs no check of its own.
  // Gives how many matched; the element that did not, already read, is left
  // in `unmatched` for the caller to take (takeUnmatched), so that no
  // element is read twice. The run keeps its place in locals: a getter
  // among the elements could change the writer's fields, and the engine
  // would otherwise load them again at every element.
  matchTexts(list, length) {
    const texts = this.base.texts;
    const end = this.same ? this.base.textCount : 0;
    let at = this.textCount;
    let index = 0;
    for (; index < length; index++) {
      const text = list[index];
      if (at >= end || text !== texts[at]) {
        this.unmatched = text;
        break;
      }
      at++;
    }
    this.textCount = at;
    return index;
  }

  // Reads the quotes entries of `list`, `length` of them, for as long as
  // each is an array found at its place before, with the count and the
  // texts the base holds there, and counts those as read. Gives how many
  // entries matched whole. Where one did not, what of it was read is left
  // for the caller: the entry (takeUnmatchedEntry) and, when it matched as
  // an array with the base's count, its length, how many of its texts
  // matched (unmatchedAt) and the element that did not (takeUnmatched).
  // Nothing is read twice but an array's length, which no code can see.
  matchQuotes(list, length) {
    if (!this.same) {
      if (length > 0) {
        this.unmatchedEntry = list[0];
        this.unmatchedAt = -1;
      }
      return 0;
    }
    const base = this.base;
    const texts = base.texts;
    const counts = base.counts;
    const textEnd = base.textCount;
    const countEnd = base.countCount;
    const knownArrays = this.knownArrays;
    const knownCount = this.knownCount;
    const arrays = this.arrays;
    // Every entry this run passes is the known one at its place: stored only
    // where the lists before it were not all known.
    const storing = !this.arraysKnown;
    let textAt = this.textCount;
    let countAt = this.countCount;
    let arrayAt = this.arrayCount;
    let index = 0;
    entries: for (; index < length; index++) {
      const entry = list[index];
      const count = arrayAt < knownCount && knownArrays[arrayAt] === entry ? entry.length : -1;
      if (count < 0 || countAt >= countEnd || count !== counts[countAt]) {
        this.unmatchedEntry = entry;
        this.unmatchedAt = -1;
        break;
      }
      if (storing) store(arrays, arrayAt, entry);
      arrayAt++;
      countAt++;
      for (let at = 0; at < count; at++) {
        const text = entry[at];
        if (textAt >= textEnd || text !== texts[textAt]) {
          this.unmatchedEntry = entry;
          this.unmatchedLength = count;
          this.unmatchedAt = at;
          this.unmatched = text;
          break entries;
        }
        textAt++;
      }
    }
    this.textCount = textAt;
    this.countCount = countAt;
    this.arrayCount = arrayAt;
    return index;
  }

  takeUnmatchedEntry() {
    const entry = this.unmatchedEntry;
    this.unmatchedEntry = undefined;
    return entry;
  }

  takeUnmatched() {
    const text = this.unmatched;
    this.unmatched = undefined;
    return text;
  }

  // From here on the read is stored; what it found so far is the base's.
  differ() {
    this.same = false;
    for (let i = 0; i < this.countCount; i++) store(this.counts, i, this.base.counts[i]);
    for (let i = 0; i < this.textCount; i++) store(this.texts, i, this.base.texts[i]);
  }

  // Whether the read found exactly the base.
  foundBase() {
    return this.same && this.countCount === this.base.countCount && this.textCount === this.base.textCount;
  }

  // What the read found, stored whole.
  stored() {
    if (this.same) this.differ();
    return this;
  }
}
