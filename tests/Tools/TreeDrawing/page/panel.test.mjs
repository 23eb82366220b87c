// The panel's text of a node: its annotations as the page's writer gives them, exact and in order.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { annotationsOf, describe } from '../../../../src/Tools/TreeDrawing/page/panel.js';
import { Tree } from '../../../../src/Tools/TreeDrawing/page/tree.js';

test('reads a node\'s line of annotations', () => {
  const cases = [
    ['', []],
    ['posterior=0.987654321', [['posterior', '0.987654321']]],
    ['location=Sierra Leone\theight_95%_HPD={1.5,2.25}', [['location', 'Sierra Leone'], ['height_95%_HPD', '{1.5,2.25}']]],
    ['x=a=b', [['x', 'a=b']]],
    ['x=', [['x', '']]],
    ['x=<script>alert(1)</script>', [['x', '<script>alert(1)</script>']]],
  ];
  for (const [line, pairs] of cases) assert.deepEqual(annotationsOf(line), pairs, line);
});

test('shows every annotation of a node in its panel', () => {
  const tree = new Tree(Int32Array.from([-1, 0, 0]), Float64Array.from([0, 1, 1]));
  const rules = { byLength: true, styles: {} };
  const d = {
    tree, rules, folded: new Uint8Array(3), name: (v) => ['', 'A', 'B'][v], label: () => '',
    length: () => '1', distance: () => '1',
    annotations: (v) => (v === 1 ? annotationsOf('posterior=0.9876\tloc=Guinea') : []),
  };
  assert.deepEqual(describe(d, 1).split('\n').slice(-2), ['posterior: 0.9876', 'loc: Guinea']);
  assert.ok(!describe(d, 2).includes(': 0.9876'));
  // Without annotations in the details, as before.
  delete d.annotations;
  assert.equal(describe(d, 1).split('\n').length, 3);
});
