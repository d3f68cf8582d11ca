// The configurations read lately, so that a program that keeps one
// configuration per command and parses with them in turn pays for packing
// only once per configuration. Each is found by the object passed, and a
// configuration written anew for each call (same texts, new objects) by
// what its read found. Finding one only chooses what a read is compared
// with: every read still runs whole, and a read that differs anywhere is
// packed anew.
//
// Held: the last RECENT_CONFIGS configuration objects used, their packed
// forms, and the arrays their reads found (so that these need no array
// check again). Not thread-safe: one per reader.
//
// Example:
//   const recent = new RecentConfigs();
//   const slot = recent.slotOf(config);      // -1: not among them
//   ... read, with recent.inputOf(slot) as the base ...
//   recent.remember(config, input, writer, slot);  // the writer's arrays kept

import { append, newList } from './primordials.mjs';
import { NO_INPUT } from './packed_input.mjs';

// Enough for a bot or a shell with dozens of commands; finding one passes
// at most this many object references, which costs less than packing.
export const RECENT_CONFIGS = 64;
// How many of those, the most recently used, a read of an object not among
// them is compared with whole.
export const COMPARED_CONFIGS = 16;

export class RecentConfigs {
  #objects = newList();
  #inputs = newList();
  #arrays = newList();
  #arrayCounts = newList();
  #uses = newList();
  #clock = 0;
  // The slot used last: the base of a read whose object is not among them.
  #last = -1;

  // The slot of `config`, or of the configuration used last when `config`
  // is not among them; -1 before any.
  slotOf(config) {
    const objects = this.#objects;
    for (let i = 0; i < objects.length; i++) if (objects[i] === config) return i;
    return this.#last;
  }

  inputOf(slot) {
    return slot < 0 ? NO_INPUT : this.#inputs[slot];
  }

  knownArraysOf(slot) {
    return slot < 0 ? newList() : this.#arrays[slot];
  }

  knownCountOf(slot) {
    return slot < 0 ? 0 : this.#arrayCounts[slot];
  }

  // A packed form equal to what `writer` found, among those of the
  // COMPARED_CONFIGS used last, or null. Only those: a read that matches
  // none (more commands in turn than are kept, or a configuration that
  // changed) pays for that many comparisons, not for one per kept object.
  findEqual(writer) {
    const inputs = this.#inputs;
    const uses = this.#uses;
    const recent = this.#clock - COMPARED_CONFIGS;
    for (let i = 0; i < inputs.length; i++) {
      if (uses[i] > recent && inputs[i].equals(writer)) return inputs[i];
    }
    return null;
  }

  // Keeps `input` as the packed form of `config`, with the arrays the
  // writer found: the slot's own list again when they are the ones it
  // held, else the writer's, which then gets the list it replaces as room
  // for its next read. Every list it ever holds holds arrays only, which
  // stay arrays, and no two slots hold the same list.
  // `found`, what slotOf gave before the read, spares looking again while
  // `config` still holds it (a call made during the read may have moved it).
  remember(config, input, writer, found = -1) {
    const slot = found >= 0 && this.#objects[found] === config ? found : this.#slotFor(config);
    const arrays = this.#arrays[slot];
    // Known from another slot's list (or one a call made during the read
    // replaced): this slot gets a list of its own.
    if (writer.arraysKnown && writer.knownArrays !== arrays) writer.ownArrays();
    this.#objects[slot] = config;
    this.#inputs[slot] = input;
    this.#arrayCounts[slot] = writer.arrayCount;
    this.#uses[slot] = ++this.#clock;
    this.#last = slot;
    if (!writer.arraysKnown) {
      this.#arrays[slot] = writer.arrays;
      writer.arrays = arrays;
    }
  }

  // The slot of `config`, a free one, or the one used longest ago.
  #slotFor(config) {
    const objects = this.#objects;
    for (let i = 0; i < objects.length; i++) if (objects[i] === config) return i;
    if (objects.length < RECENT_CONFIGS) {
      append(objects, undefined);
      append(this.#inputs, NO_INPUT);
      append(this.#arrays, newList());
      append(this.#arrayCounts, 0);
      append(this.#uses, 0);
      return objects.length - 1;
    }
    const uses = this.#uses;
    let oldest = 0;
    for (let i = 1; i < uses.length; i++) if (uses[i] < uses[oldest]) oldest = i;
    return oldest;
  }
}
