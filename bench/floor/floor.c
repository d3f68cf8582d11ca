// The floor of a call: a module that makes the Node-API calls a `parser`
// call needs and does nothing else. It reads the text and every field of the
// configuration as the real entry does (property read, type query, array
// test, length, elements, string reads), then builds an object from the
// key/value pairs handed to `prepare` beforehand, with one string and one
// property assignment per pair. No parsing, no allocation per call, no error
// texts: what the real entry costs beyond this is the module's own work.
//
// Example:
//   floor.prepare(argline.parser(text, config));  // the pairs to build
//   floor.parser(text, config);                    // the calls alone
//   floor.mark();                                  // a no-op to dump counts at
//
// `cross(text, packed)` is the floor of the one-crossing design instead:
// the arguments `parse` takes (two strings, each read in one UTF-8 write;
// the words come in the Int32Array handed to `useWords` once, as argline's
// do), and a string made of bytes given to `setReplies` beforehand as its
// result: the one its third word names.
#include <node_api.h>

#include <stdlib.h>
#include <string.h>

struct pair {
  char* key;  // NUL-terminated, as napi_set_named_property takes it
  char* value;
  size_t value_length;
};

static struct pair* pairs = NULL;
static size_t pair_count = 0;

// One buffer for every string read: the floor keeps no text past the read.
static char* buffer = NULL;
static size_t buffer_size = 0;

static int grow(size_t size) {
  if (size <= buffer_size) return 1;
  char* grown = realloc(buffer, size);
  if (grown == NULL) return 0;
  buffer = grown;
  buffer_size = size;
  return 1;
}

// One call when the string fits the buffer, as a short-string read does;
// a longer one is measured first and read again.
static int read_string(napi_env env, napi_value value) {
  size_t copied = 0;
  if (napi_get_value_string_utf8(env, value, buffer, buffer_size, &copied) != napi_ok) {
    return 0;
  }
  if (copied + 4 < buffer_size) return 1;
  size_t length = 0;
  if (napi_get_value_string_utf8(env, value, NULL, 0, &length) != napi_ok) return 0;
  if (!grow(length + 1)) return 0;
  return napi_get_value_string_utf8(env, value, buffer, buffer_size, &copied) == napi_ok;
}

static int read_field(napi_env env, napi_value object, const char* name, napi_value* out) {
  napi_valuetype type;
  return napi_get_named_property(env, object, name, out) == napi_ok &&
         napi_typeof(env, *out, &type) == napi_ok && type != napi_undefined;
}

typedef int (*read_element)(napi_env, napi_value);

static int read_list(napi_env env, napi_value list, read_element read) {
  bool is_array = false;
  uint32_t length = 0;
  if (napi_is_array(env, list, &is_array) != napi_ok || !is_array) return 0;
  if (napi_get_array_length(env, list, &length) != napi_ok) return 0;
  for (uint32_t i = 0; i < length; i++) {
    napi_value element;
    if (napi_get_element(env, list, i, &element) != napi_ok) return 0;
    if (!read(env, element)) return 0;
  }
  return 1;
}

static int read_option(napi_env env, napi_value option) {
  napi_value name;
  return read_field(env, option, "name", &name) && read_string(env, name);
}

static int read_text_list(napi_env env, napi_value list) {
  return read_list(env, list, read_string);
}

static int read_config(napi_env env, napi_value config) {
  napi_value field;
  return read_field(env, config, "options", &field) &&
         read_list(env, field, read_option) &&
         read_field(env, config, "prefixes", &field) && read_text_list(env, field) &&
         read_field(env, config, "separators", &field) && read_text_list(env, field) &&
         read_field(env, config, "quotes", &field) &&
         read_list(env, field, read_text_list);
}

static napi_value fail(napi_env env) {
  bool pending = false;
  napi_is_exception_pending(env, &pending);
  if (!pending) napi_throw_error(env, NULL, "floor: call failed");
  return NULL;
}

static napi_value floor_parser_entry(napi_env env, napi_callback_info info) {
  size_t argc = 2;
  napi_value argv[2] = {NULL, NULL};
  napi_value receiver;
  if (napi_get_cb_info(env, info, &argc, argv, &receiver, NULL) != napi_ok) return fail(env);
  if (!read_string(env, argv[0]) || !read_config(env, argv[1])) return fail(env);

  napi_value object;
  if (napi_create_object(env, &object) != napi_ok) return fail(env);
  for (size_t i = 0; i < pair_count; i++) {
    napi_value value;
    if (napi_create_string_utf8(env, pairs[i].value, pairs[i].value_length, &value) !=
            napi_ok ||
        napi_set_named_property(env, object, pairs[i].key, value) != napi_ok) {
      return fail(env);
    }
  }
  return object;
}

static char* copy_string(napi_env env, napi_value value, size_t* length) {
  size_t size = 0;
  if (napi_get_value_string_utf8(env, value, NULL, 0, &size) != napi_ok) return NULL;
  char* copy = malloc(size + 1);
  if (copy != NULL) napi_get_value_string_utf8(env, value, copy, size + 1, length);
  return copy;
}

// prepare(result): keeps the own string properties of `result`, in order,
// as the pairs every later call builds.
static napi_value floor_prepare(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value result;
  napi_value names;
  uint32_t count = 0;
  if (napi_get_cb_info(env, info, &argc, &result, NULL, NULL) != napi_ok ||
      napi_get_property_names(env, result, &names) != napi_ok ||
      napi_get_array_length(env, names, &count) != napi_ok) {
    return fail(env);
  }
  for (size_t i = 0; i < pair_count; i++) {
    free(pairs[i].key);
    free(pairs[i].value);
  }
  free(pairs);
  pairs = calloc(count ? count : 1, sizeof *pairs);
  pair_count = 0;
  if (pairs == NULL) return fail(env);
  for (uint32_t i = 0; i < count; i++) {
    napi_value name;
    napi_value value;
    size_t key_length;
    if (napi_get_element(env, names, i, &name) != napi_ok ||
        napi_get_property(env, result, name, &value) != napi_ok) {
      return fail(env);
    }
    pairs[i].key = copy_string(env, name, &key_length);
    pairs[i].value = copy_string(env, value, &pairs[i].value_length);
    if (pairs[i].key == NULL || pairs[i].value == NULL) return fail(env);
    pair_count = i + 1;
  }
  if (!grow(1024)) return fail(env);
  return NULL;
}

static struct pair* replies = NULL;
static size_t reply_count = 0;

// setReplies(strings): the bytes `cross` returns as a string, by number.
static napi_value floor_set_replies(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value list;
  uint32_t count = 0;
  if (napi_get_cb_info(env, info, &argc, &list, NULL, NULL) != napi_ok ||
      napi_get_array_length(env, list, &count) != napi_ok) {
    return fail(env);
  }
  for (size_t i = 0; i < reply_count; i++) free(replies[i].value);
  free(replies);
  replies = calloc(count ? count : 1, sizeof *replies);
  reply_count = 0;
  if (replies == NULL) return fail(env);
  for (uint32_t i = 0; i < count; i++) {
    napi_value value;
    if (napi_get_element(env, list, i, &value) != napi_ok) return fail(env);
    replies[i].value = copy_string(env, value, &replies[i].value_length);
    if (replies[i].value == NULL) return fail(env);
    reply_count = i + 1;
  }
  if (!grow(1024)) return fail(env);
  return NULL;
}

// One write when the buffer has room for the string at three bytes a
// UTF-16 unit; the buffer grows to that once and is kept.
static int read_in_one_write(napi_env env, napi_value value) {
  size_t units = 0;
  size_t copied = 0;
  if (napi_get_value_string_utf8(env, value, buffer, buffer_size, &copied) != napi_ok) {
    return 0;
  }
  if (copied + 4 < buffer_size) return 1;
  if (napi_get_value_string_utf16(env, value, NULL, 0, &units) != napi_ok) return 0;
  if (!grow(3 * units + 5)) return 0;
  return napi_get_value_string_utf8(env, value, buffer, buffer_size, &copied) == napi_ok;
}

// The words every `cross` reads, held by a reference so that they stay.
static napi_ref shared_ref = NULL;
static const int32_t* shared_words = NULL;
static size_t shared_length = 0;

// useWords(words): the Int32Array the calls of `cross` read.
static napi_value floor_use_words(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value words;
  napi_typedarray_type type;
  size_t length = 0;
  void* data = NULL;
  napi_ref held = NULL;
  if (napi_get_cb_info(env, info, &argc, &words, NULL, NULL) != napi_ok ||
      napi_get_typedarray_info(env, words, &type, &length, &data, NULL, NULL) != napi_ok ||
      type != napi_int32_array || napi_create_reference(env, words, 1, &held) != napi_ok) {
    return fail(env);
  }
  if (shared_ref != NULL) napi_delete_reference(env, shared_ref);
  shared_ref = held;
  shared_words = data;
  shared_length = length;
  return NULL;
}

static napi_value floor_cross(napi_env env, napi_callback_info info) {
  size_t argc = 2;
  napi_value argv[2] = {NULL, NULL};
  napi_value result;
  if (napi_get_cb_info(env, info, &argc, argv, NULL, NULL) != napi_ok ||
      !read_in_one_write(env, argv[0]) || !read_in_one_write(env, argv[1]) ||
      shared_length < 3) {
    return fail(env);
  }
  const size_t which = (size_t)shared_words[2];
  if (which >= reply_count ||
      napi_create_string_utf8(env, replies[which].value, replies[which].value_length,
                              &result) != napi_ok) {
    return fail(env);
  }
  return result;
}

// A call that does nothing: the instruction counter dumps its counts as it
// enters, which splits a run into phases.
static napi_value floor_mark(napi_env env, napi_callback_info info) {
  (void)env;
  (void)info;
  return NULL;
}

static void export_function(napi_env env, napi_value exports, const char* name,
                            napi_callback callback) {
  napi_value function;
  if (napi_create_function(env, name, NAPI_AUTO_LENGTH, callback, NULL, &function) ==
      napi_ok) {
    napi_set_named_property(env, exports, name, function);
  }
}

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  export_function(env, exports, "parser", floor_parser_entry);
  export_function(env, exports, "prepare", floor_prepare);
  export_function(env, exports, "mark", floor_mark);
  export_function(env, exports, "setReplies", floor_set_replies);
  export_function(env, exports, "useWords", floor_use_words);
  export_function(env, exports, "cross", floor_cross);
  return exports;
}
