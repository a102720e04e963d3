// Reads two shortcuts files with a reader that is not the launcher's (the npm package
// steam-binary-vdf) and checks that the second holds every entry of the first, plus the given
// program exactly once.
// usage: node vdf_check.js BEFORE AFTER QUOTED_EXE     (BEFORE "-" stands for no file)
// Prints "ok", or what is wrong.
"use strict";
const fs = require("fs");
const util = require("util");
const { readVdf } = require("steam-binary-vdf");

function entriesOf(path) {
  if (path === "-") return [];
  const bytes = fs.readFileSync(path);
  if (bytes.length === 0) return [];
  const root = readVdf(bytes);
  const list = root.shortcuts;
  if (typeof list !== "object") throw new Error(`${path}: no shortcuts map`);
  return Object.values(list);
}

function check([before, after, quotedExe]) {
  const old = entriesOf(before);
  const now = entriesOf(after);
  const ours = now.filter((entry) => entry.Exe === quotedExe);
  if (ours.length !== 1) return `the program is listed ${ours.length} times`;
  const wasListed = old.some((entry) => entry.Exe === quotedExe);
  const expected = old.length + (wasListed ? 0 : 1);
  if (now.length !== expected) return `${now.length} entries where ${expected} were expected`;
  for (const entry of old) {
    if (!now.some((kept) => util.isDeepStrictEqual(kept, entry)))
      return `lost the entry ${JSON.stringify(entry)}`;
  }
  return "ok";
}

try {
  console.log(check(process.argv.slice(2)));
} catch (error) {
  console.log(`unreadable: ${error.message}`);
}
