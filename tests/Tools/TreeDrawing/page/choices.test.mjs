// The page's choices: the writer's values looked up by node, the legend laid out, the branches
// stroked a colour a group.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { legendLayout, readChoices } from '../../../../src/Tools/TreeDrawing/page/choices.js';
import { strokesOf } from '../../../../src/Tools/TreeDrawing/page/paint.js';

const block = {
  bar: { colour: '#4e79a7', opacity: 0.35, halfPerRow: 0.3, minHalf: 1.5, maxHalf: 5 },
  keys: [{ key: 'loc', nodes: 2, labels: '\na\n\n', numeric: false, palette: ['#111111'], colours: [-1, 0, -1],
    legend: [{ colour: '#111111', text: 'a' }], bars: [2, 0.5, 0.75] }],
};

test('looks up each node\'s label, colour and bar', () => {
  const [loc] = readChoices(block, 3).keys;
  assert.deepEqual([0, 1, 2, 3, -1].map((id) => loc.label(id)), ['', 'a', '', '', '']);
  assert.deepEqual([0, 1, 2, 3, -1].map((id) => loc.colour(id)), [null, '#111111', null, null, null]);
  assert.deepEqual([0, 2].map((id) => loc.bar(id)), [null, [0.5, 0.75]]);
  assert.ok(loc.hasBars);
});

test('lays the legend out at the right, a swatch an entry, an empty text only a swatch', () => {
  const measure = (text) => text.length * 5;
  const { marks, candidates } = legendLayout({ title: 'height', entries: [{ colour: '#000001', text: '0.1' },
    { colour: '#000002', text: '' }, { colour: '#000003', text: '0.9' }], right: 500, top: 10, size: 10, measure,
  bold: false, gap: 4, background: '#fff' });
  assert.deepEqual(candidates.map((c) => c.full), ['height', '0.1', '0.9']);
  assert.ok(candidates.every((c) => c.kind === 'legend' && c.x + measure(c.full) <= 500));
  assert.deepEqual(marks.map((m) => m.fill), ['#fff', '#000001', '#000002', '#000003']);
  // The backing holds every swatch.
  const [back, ...swatches] = marks;
  for (const s of swatches) assert.ok(s.y >= back.y && s.y + s.height <= back.y + back.height && s.x >= back.x);
});

test('strokes the segments a colour a group, uncoloured ones in the lines\' colour', () => {
  const rules = { lineColour: '#000000' };
  const segments = [0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5];
  assert.deepEqual(strokesOf({ segments, colours: null }, rules), [['#000000', segments]]);
  assert.deepEqual(strokesOf({ segments, colours: ['#ff0000', null, '#ff0000'] }, rules),
    [['#000000', [2, 2, 3, 3]], ['#ff0000', [0, 0, 1, 1, 4, 4, 5, 5]]]);
});
