// Writes tables with the npm DBF writers into the folder given: one table per
// option of each. Prints "label<TAB>path" for each table it wrote.
'use strict';
const fs = require('fs');
const path = require('path');
const { DBFFile } = require('dbffile');
const dbf = require('dbf');

const folder = process.argv[2];
const words = ['alder', 'birch', 'cedar', 'elm', 'fir', 'hazel', 'larch', 'oak', 'pine', 'rowan', 'yew'];
const text = (i, width) => (words[(i * 7) % 11] + ' ' + words[(i * 3) % 11] + ' ' + i).slice(0, width);

function place(label, name) {
  const dir = path.join(folder, label);
  fs.mkdirSync(dir, { recursive: true });
  return path.join(dir, name);
}

async function withDbffile(label, fileVersion, encoding, fields, row, count) {
  const file = place(label, 'T' + label.replace(/[^A-Za-z0-9]/g, '').toUpperCase().slice(0, 7) + '.DBF');
  const table = await DBFFile.create(file, fields, { fileVersion, encoding });
  const rows = [];
  for (let i = 0; i < count; i++) rows.push(row(i));
  // Two appends, as a program that adds records later does.
  await table.appendRecords(rows.slice(0, Math.ceil(count / 2)));
  await table.appendRecords(rows.slice(Math.ceil(count / 2)));
  console.log('dbffile:' + label + '\t' + file);
}

async function main() {
  const plain = [
    { name: 'NAME', type: 'C', size: 20 }, { name: 'QTY', type: 'N', size: 10, decimalPlaces: 2 },
    { name: 'RATE', type: 'F', size: 12, decimalPlaces: 4 }, { name: 'BORN', type: 'D', size: 8 },
    { name: 'OK', type: 'L', size: 1 },
  ];
  const plainRow = i => ({ NAME: text(i, 20), QTY: (i * 37 % 1000) / 4, RATE: i / 7, OK: i % 3 === 0,
                           BORN: new Date(Date.UTC(1990 + i % 30, i % 12, 1 + i % 28)) });
  const vfp = plain.concat([
    { name: 'COUNT', type: 'I', size: 4 }, { name: 'PRICE', type: 'Y', size: 8, decimalPlaces: 4 },
    { name: 'WEIGHT', type: 'B', size: 8, decimalPlaces: 2 }, { name: 'SEEN', type: 'T', size: 8 },
  ]);
  const vfpRow = i => Object.assign(plainRow(i), { COUNT: i * 11 - 50, PRICE: i * 1.25, WEIGHT: i / 3,
                                                   SEEN: new Date(Date.UTC(2001, i % 12, 3, 4, 5, 6)) });
  await withDbffile('iii', 0x03, 'ISO-8859-1', plain, plainRow, 12);
  await withDbffile('iii-empty', 0x03, 'ISO-8859-1', plain, plainRow, 0);
  await withDbffile('iii-cp1252', 0x03, 'win1252', plain, i => Object.assign(plainRow(i), { NAME: 'caf\u00e9 ' + i }), 7);
  await withDbffile('iii-wide-char', 0x03, 'ISO-8859-1',
                    [{ name: 'TEXT', type: 'C', size: 254 }, { name: 'N', type: 'N', size: 5 }],
                    i => ({ TEXT: text(i, 20).repeat(12), N: i }), 5);
  await withDbffile('vfp', 0x30, 'ISO-8859-1', vfp, vfpRow, 9);
  await withDbffile('vfp-empty', 0x30, 'ISO-8859-1', vfp, vfpRow, 0);

  // The dbf package writes a whole table from rows in one go.
  for (const [label, rows] of [
    ['rows', Array.from({ length: 8 }, (_, i) => ({ name: text(i, 15), qty: i * 3, ok: i % 2 === 0 }))],
    ['one-row', [{ city: 'Lisbon', people: 545000 }]],
  ]) {
    const file = place(label, label.toUpperCase().replace('-', '') + '.DBF');
    const view = dbf.structure(rows);
    fs.writeFileSync(file, Buffer.from(view.buffer));
    console.log('dbf:' + label + '\t' + file);
  }
}

main().catch(error => { console.error(error.stack || String(error)); process.exit(1); });
