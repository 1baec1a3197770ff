// SPDX-License-Identifier: MIT
// The library tool run by Node at build time: the pattern files of
// $OSTREL_PATTERNS are copied into /patterns first, and what the tool left
// in /library is copied out to $OSTREL_LIBRARY_OUT at its exit. (Through
// node's own file calls: the tool's rename-into-place does not work on
// emscripten's mounts of the machine's directories.)
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  const fs = require('fs');
  const path = require('path');
  const patterns = process.env.OSTREL_PATTERNS;
  FS.mkdir('/patterns');
  FS.mkdir('/library');
  for (const name of fs.readdirSync(patterns))
    FS.writeFile('/patterns/' + name, fs.readFileSync(path.join(patterns, name)));
});
Module.onExit = () => {
  const fs = require('fs');
  const path = require('path');
  const out = process.env.OSTREL_LIBRARY_OUT;
  fs.mkdirSync(out, {recursive: true});
  for (const name of FS.readdir('/library'))
    if (name !== '.' && name !== '..') fs.writeFileSync(path.join(out, name), FS.readFile('/library/' + name));
};
