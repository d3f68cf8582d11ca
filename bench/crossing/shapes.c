// The two ways a call can cross into native code once, with the parse left
// out, so that only the crossings are timed (run.mjs):
//   (a) the exported function is native and calls the JavaScript reader and
//       filler itself (parser_a);
//   (b) the exported function is JavaScript and calls a native parse that
//       returns the result as one string (parse_b), or as one string per
//       key and value in an array (parse_many).
#define NAPI_VERSION 1
#include <node_api.h>
#include <string.h>
static napi_ref reader_ref, filler_ref;
static const char blob[] = "targetbuilddirmy appmodereleasej4__textsrc dirverbosetrue";
static const int cuts[] = {6,11,14,20,24,31,32,33,39,46,53,57};
// What the native half of (b) reads: the text and the packed configuration
// as UTF-8, and the words of the shape.
static void read_inputs(napi_env env, napi_callback_info info) {
  size_t argc = 3; napi_value argv[3];
  napi_get_cb_info(env, info, &argc, argv, NULL, NULL);
  char buf[1024]; size_t n;
  napi_get_value_string_utf8(env, argv[0], buf, sizeof buf, &n);
  napi_get_value_string_utf8(env, argv[1], buf, sizeof buf, &n);
  napi_typedarray_type t; size_t len; void* data;
  napi_get_typedarray_info(env, argv[2], &t, &len, &data, NULL, NULL);
}
// (b) the native half: returns one string.
static napi_value parse_b(napi_env env, napi_callback_info info) {
  read_inputs(env, info);
  napi_value out; napi_create_string_utf8(env, blob, sizeof blob - 1, &out);
  return out;
}
// one string per key and value, in an array
static napi_value parse_many(napi_env env, napi_callback_info info) {
  read_inputs(env, info);
  napi_value arr; napi_create_array_with_length(env, 12, &arr);
  int at = 0;
  for (int i = 0; i < 12; i++) { napi_value s; napi_create_string_utf8(env, blob + at, cuts[i] - at, &s); napi_set_element(env, arr, i, s); at = cuts[i]; }
  return arr;
}
// (a) the exported native function: calls the JS reader, takes its three results, parses, calls the JS filler.
static napi_value parser_a(napi_env env, napi_callback_info info) {
  size_t argc = 2; napi_value argv[2];
  napi_get_cb_info(env, info, &argc, argv, NULL, NULL);
  napi_value reader, filler, undef, read, text, packed, shape;
  napi_get_reference_value(env, reader_ref, &reader);
  napi_get_reference_value(env, filler_ref, &filler);
  napi_get_undefined(env, &undef);
  if (napi_call_function(env, undef, reader, 2, argv, &read) != napi_ok) return NULL;
  napi_get_element(env, read, 0, &text); napi_get_element(env, read, 1, &packed); napi_get_element(env, read, 2, &shape);
  char buf[1024]; size_t n;
  napi_get_value_string_utf8(env, text, buf, sizeof buf, &n);
  napi_get_value_string_utf8(env, packed, buf, sizeof buf, &n);
  napi_typedarray_type t; size_t len; void* data;
  napi_get_typedarray_info(env, shape, &t, &len, &data, NULL, NULL);
  napi_value out, result; napi_create_string_utf8(env, blob, sizeof blob - 1, &out);
  napi_value args[2] = {out, shape};
  if (napi_call_function(env, undef, filler, 2, args, &result) != napi_ok) return NULL;
  return result;
}
static napi_value set_js(napi_env env, napi_callback_info info) {
  size_t argc = 2; napi_value argv[2];
  napi_get_cb_info(env, info, &argc, argv, NULL, NULL);
  napi_create_reference(env, argv[0], 1, &reader_ref);
  napi_create_reference(env, argv[1], 1, &filler_ref);
  return NULL;
}
static void fn(napi_env env, napi_value exports, const char* name, napi_callback cb) {
  napi_value f; napi_create_function(env, name, NAPI_AUTO_LENGTH, cb, NULL, &f); napi_set_named_property(env, exports, name, f);
}
NAPI_MODULE_INIT() {
  fn(env, exports, "parse_b", parse_b); fn(env, exports, "parse_many", parse_many);
  fn(env, exports, "parser_a", parser_a); fn(env, exports, "set_js", set_js);
  return exports;
}
