// The playground: parses the command line with the WebAssembly build on
// every keystroke and shows the tokens, the result object, or the error with
// its code. Fields start from the page's query string (?line=…&prefixes=…),
// so a link can share a case.
import { init, parser, tokenize } from './argline/browser.mjs';

const defaults = {
  line: '/deploy web "blue green" --env=prod --replicas:3 --force',
  options: '[{ "name": "command" }, { "name": "service" }]',
  prefixes: '["--", "-"]',
  separators: '["=", ":"]',
  quotes: '[["\\"", "\\""], ["\'", "\'"]]',
};
const fields = Object.fromEntries(Object.keys(defaults).map((name) => [name, document.getElementById(name)]));
const query = new URLSearchParams(location.search);
for (const [name, field] of Object.entries(fields)) field.value = query.get(name) ?? defaults[name];

const show = {
  tokens: document.getElementById('tokens'),
  result: document.getElementById('result'),
  error: document.getElementById('error'),
  status: document.getElementById('status'),
};

// The four lists, as the JSON the user typed; a field that is not JSON is
// marked and reported, and nothing is parsed.
function readConfig() {
  const config = {};
  let invalid = null;
  for (const name of ['options', 'prefixes', 'separators', 'quotes']) {
    const field = fields[name];
    try {
      config[name] = JSON.parse(field.value);
      field.classList.remove('invalid');
    } catch (e) {
      field.classList.add('invalid');
      invalid ??= `${name}: not JSON (${e.message})`;
    }
  }
  return { config, invalid };
}

function showError(text) {
  show.error.hidden = false;
  show.error.textContent = text;
  show.result.textContent = '';
  show.tokens.replaceChildren();
}

function update() {
  const { config, invalid } = readConfig();
  if (invalid) return showError(invalid);
  try {
    const tokens = tokenize(fields.line.value, config);
    const result = parser(fields.line.value, config);
    show.tokens.replaceChildren(
      ...tokens.map((token) => Object.assign(document.createElement('span'), { textContent: token })),
    );
    show.result.textContent = JSON.stringify(result, null, 2);
    show.error.hidden = true;
    show.error.textContent = '';
  } catch (e) {
    showError(`${e.code ?? e.name}: ${e.message}`);
  }
}

try {
  await init();
  show.status.textContent = 'Parsed in your browser by argline, compiled to WebAssembly.';
  for (const field of Object.values(fields)) field.addEventListener('input', update);
  update();
  document.body.dataset.ready = 'true';
} catch (e) {
  show.status.textContent = `The WebAssembly module did not load: ${e.message}`;
}
