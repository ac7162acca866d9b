// The save folder's zip: what the page writes comes back as the same bytes,
// a zip made by a desktop tool (deflated, with a folder) reads, and a
// damaged one is refused with a reason.
//
//   node zip_test.js
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zip = require('../../web/zip.js');

let passed = 0;
let failed = 0;
async function test(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok   ${name}`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

function bytes(n, seed) {
  const b = new Uint8Array(n);
  let x = seed;
  for (let i = 0; i < n; i++) b[i] = (x = (x * 1103515245 + 12345) >>> 0) >>> 24;
  return b;
}

(async () => {
  const files = [
    { name: 'save0.dat', data: bytes(10880, 1) },
    { name: 'kaiso.dat', data: bytes(2640, 2) },
    { name: 'save99.dat', data: bytes(144978, 3) },
    { name: 'empty.dat', data: new Uint8Array(0) },
  ];

  await test('written files read back as the same bytes', async () => {
    const back = await zip.read(zip.write(files));
    assert.deepStrictEqual(back.map((f) => f.name), files.map((f) => f.name));
    back.forEach((f, i) => assert.ok(Buffer.from(f.data).equals(Buffer.from(files[i].data)), f.name));
  });

  await test("the written zip opens in Python's zipfile with every CRC good", async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vellum-zip-'));
    fs.writeFileSync(path.join(dir, 'a.zip'), zip.write(files));
    const out = execFileSync('python3', ['-c',
      'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; print(",".join(z.namelist()))',
      path.join(dir, 'a.zip')]).toString().trim();
    assert.strictEqual(out, files.map((f) => f.name).join(','));
  });

  await test('a deflated zip of the folder made by a desktop tool reads', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vellum-zip-'));
    const src = path.join(dir, 'saves');
    fs.mkdirSync(path.join(src, 'save'), { recursive: true });
    fs.writeFileSync(path.join(src, 'save0.dat'), files[0].data);
    fs.writeFileSync(path.join(src, 'save', 'save99.dat'), files[2].data);
    execFileSync('python3', ['-c', `
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for root, dirs, names in os.walk(sys.argv[2]):
        z.write(root, os.path.relpath(root, os.path.dirname(sys.argv[2])))
        for n in names:
            p = os.path.join(root, n)
            z.write(p, os.path.relpath(p, os.path.dirname(sys.argv[2])))`,
      path.join(dir, 'b.zip'), src]);
    const back = await zip.read(new Uint8Array(fs.readFileSync(path.join(dir, 'b.zip'))));
    const byName = Object.fromEntries(back.map((f) => [f.name, f.data]));
    assert.ok(Buffer.from(byName['saves/save0.dat']).equals(Buffer.from(files[0].data)));
    assert.ok(Buffer.from(byName['saves/save/save99.dat']).equals(Buffer.from(files[2].data)));
  });

  await test('damaged archives are refused with a reason', async () => {
    const good = zip.write(files.slice(0, 1));
    const flipped = good.slice();
    flipped[30 + 'save0.dat'.length + 5] ^= 0xff; // a byte of the data: the CRC no longer matches
    const cases = [
      [new Uint8Array(10), /not a zip/],
      [good.slice(0, good.length - 30), /not a zip|damaged/],
      [flipped, /corrupt/],
    ];
    for (const [data, reason] of cases) await assert.rejects(zip.read(data), reason);
  });

  console.log(`web-zip: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
