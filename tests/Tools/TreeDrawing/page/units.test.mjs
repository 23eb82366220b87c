// The pure parts of the page's script: numbers, texts cut to their room, the transform, the
// search, choosing rows and wedges, and the reshaping of the tree.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { choose } from '../../../../src/Tools/TreeDrawing/page/choose.js';
import { compose } from '../../../../src/Tools/TreeDrawing/page/frame.js';
import { place, scaleLength } from '../../../../src/Tools/TreeDrawing/page/layout.js';
import { shortest, significant } from '../../../../src/Tools/TreeDrawing/page/number.js';
import { Lines, countWithin, findLeaves } from '../../../../src/Tools/TreeDrawing/page/search.js';
import { fitText } from '../../../../src/Tools/TreeDrawing/page/text.js';
import { Transform, constrain } from '../../../../src/Tools/TreeDrawing/page/transform.js';
import { Tree, ladderize, midpointRoot, reroot, rotate } from '../../../../src/Tools/TreeDrawing/page/tree.js';

// A tree from Newick text with lengths (no quotes), and its names by node.
function parse(newick) {
  const parents = [], units = [], names = [];
  const stack = [];
  let i = 0;
  const word = () => { const m = /^[^,():;]*/.exec(newick.slice(i))[0]; i += m.length; return m; };
  const length = () => { if (newick[i] !== ':') return 0; ++i; const m = /^[-+0-9.eE]*/.exec(newick.slice(i))[0]; i += m.length; return Number(m); };
  const open = (parent) => { parents.push(parent); units.push(0); names.push(''); return parents.length - 1; };
  let node = open(-1);
  for (; i < newick.length;) {
    const c = newick[i];
    if (c === '(') { ++i; stack.push(node); node = open(node); }
    else if (c === ',') { ++i; node = open(stack[stack.length - 1]); }
    else if (c === ')') { ++i; node = stack.pop(); }
    else if (c === ';') break;
    else { names[node] = word(); units[node] = length(); }
  }
  for (let v = 1; v < units.length; ++v) units[v] += units[parents[v]];
  return { tree: new Tree(Int32Array.from(parents), Float64Array.from(units)), names };
}

const leafNames = (tree, names) => Array.from(tree.leafNode, (v) => names[tree.id[v]]);

test('numbers: the shortest text as C++ to_chars writes it, and significant digits', () => {
  for (const [value, text] of [[0.05, '0.05'], [1, '1'], [200, '200'], [1e-7, '1e-07'], [0.0001, '1e-04'], [0.001, '0.001'],
    [5e21, '5e+21'], [100000, '1e+05'], [123456, '123456'], [-0.5, '-0.5'], [0, '0']])
    assert.equal(shortest(value), text, String(value));
  assert.equal(significant(0.0532199999, 6), '0.05322');
  assert.equal(scaleLength(3).text, '0.5');
  assert.equal(scaleLength(1.2e-6).text, '2e-07');
});

test('a text wider than its room is cut between characters with an ellipsis', () => {
  const measure = (text) => Array.from(text).length * 10;
  assert.equal(fitText('Homo_sapiens', 120, measure), 'Homo_sapiens');
  assert.equal(fitText('Homo_sapiens', 60, measure), 'Homo_…');
  assert.equal(fitText('Homo_sapiens', 15, measure), '');
  // A character outside the basic plane is never split.
  assert.equal(fitText('a\u{1F600}bcdef', 30, measure), 'a\u{1F600}…');
});

test('the transform: apply, invert, scaling about a point, and the constraint', () => {
  const t = new Transform(2, 3, 10, 20);
  assert.deepEqual(t.apply([5, 1]), [20, 23]);
  assert.deepEqual(t.invert(t.apply([7, 4])), [7, 4]);
  assert.ok(Object.isFrozen(t));
  const scaled = t.scaleTo(8, 6, [100, 50]);
  assert.deepEqual(scaled.invert([100, 50]), t.invert([100, 50]));
  const screen = { x0: 0, x1: 100, y0: 0, y1: 100 };
  const cases = [
    // content within the screen where it fits; covering it where it is larger
    [{ left: -50, right: 10, top: 0, bottom: 10 }, [50, 0]],
    [{ left: 95, right: 150, top: 0, bottom: 10 }, [-50, 0]],
    [{ left: 10, right: 20, top: 10, bottom: 20 }, [0, 0]],
    [{ left: 30, right: 330, top: -500, bottom: 50 }, [-30, 50]],
    [{ left: -300, right: -100, top: 0, bottom: 10 }, [200, 0]],
  ];
  for (const [content, [dx, dy]] of cases) {
    const moved = constrain(t, content, screen);
    assert.deepEqual([moved.x - t.x, moved.y - t.y], [dx, dy], JSON.stringify(content));
  }
});

test('the search: any letter case, leaves only, each once, in the order of the leaves', () => {
  const { tree, names } = parse('((Homo_sapiens,homo_erectus)HOMO,(Pan,Gorilla_homo_like));');
  const lines = new Lines(names.join('\n') + '\n', names.length);
  const leafOf = (line) => tree.leafOf[line];
  assert.deepEqual(Array.from(findLeaves(lines, leafOf, 'HoMo')), [0, 1, 3]);
  assert.deepEqual(Array.from(findLeaves(lines, leafOf, 'o_s')), [0]);
  assert.deepEqual(Array.from(findLeaves(lines, leafOf, '')), []);
  assert.deepEqual(Array.from(findLeaves(lines, leafOf, 'zzz')), []);
  // Lower case that changes a length (İ is two code units lower-cased) goes name by name.
  const odd = new Lines('\nİstanbul\nistanbul\n', 3);
  const t2 = new Tree(Int32Array.from([-1, 0, 0]), Float64Array.from([0, 1, 1]));
  assert.deepEqual(Array.from(findLeaves(odd, (line) => t2.leafOf[line], 'stan')), [0, 1]);
  assert.equal(countWithin(Int32Array.from([1, 4, 5, 9]), 4, 8), 2);
});

const rules = {
  minNameRow: 6, fontPerRow: 0.7, minFont: 7, maxFont: 12, gap: 4, minWedgeWidth: 8, wedgeHalfPerRow: 0.4, maxWedgeHalf: 12,
  thinLineBelow: 14, thinLine: 0.75, line: 1, innerFontScale: 0.8, innerLabelBack: 2, innerLabelRise: 1, margin: 12,
  scaleBand: 30, scaleFont: 11, scaleTick: 4, byLength: false, innerLabels: true, foldedFill: '#a9c4eb', wedgeFill: '#d9d9d9',
  matchFill: '#ff0', currentFill: '#f90',
  summary: { leaf: 'leaf', leaves: 'leaves', afterCount: ': ', between: ' … ', labelOpen: ' [', labelClose: ']' },
  styles: { leaf: { colour: '#000', bold: false }, summary: { colour: '#000', bold: false }, inner: { colour: '#666', bold: false }, scale: { colour: '#000', bold: false } },
};

// A balanced tree of 2^depth leaves, every branch 1 long, and the frame that the page composes
// of it.
function balanced(depth) {
  let newick = 'x:1';
  for (let d = 0; d < depth; ++d) newick = '(' + newick + ',' + newick + '):1';
  return parse(newick + ';');
}

function frameOfView(tree, names, ky, { folded = new Uint8Array(tree.n), height = 600, y = 12 } = {}) {
  const rows = place(tree, folded);
  const t = new Transform(10, ky, 12, y);
  return compose({ tree, rows, folded, t, width: 800, height, rules, frame: { left: 12, right: 788, top: 12, bottom: height - 12 },
    measure: (text, size) => 0.6 * size * text.length, name: (v) => names[v] || (tree.isLeaf(v) ? 'leaf' + v : ''), label: (v) => names[v],
    shown: (v) => names[v], matches: new Int32Array(0), current: -1 });
}

test('choosing: every leaf of a readable line gets its name; wedges only where lines are too short', () => {
  const { tree, names } = balanced(7); // 128 leaves
  for (const ky of [6, 6.6, 9]) {
    const frame = frameOfView(tree, names, ky, { height: 128 * ky + 24 });
    assert.equal(frame.wedges.length, 0, `wedges at ${ky} px a line`);
    assert.equal(frame.leaves.length, 128);
    assert.equal(frame.texts.filter((t) => t.kind === 'leaf').length, 128, `names at ${ky} px a line`);
  }
  const dense = frameOfView(tree, names, 2, { height: 128 * 2 + 24 });
  assert.ok(dense.wedges.length > 0 && dense.wedges.length < 64);
  // Every drawn leaf line has its name, or lies in a wedge.
  const named = new Set(dense.texts.filter((t) => t.kind === 'leaf').map((t) => t.node));
  for (const leaf of dense.leaves) assert.ok(named.has(leaf.node), 'a leaf line without its name');
  const covered = dense.wedges.reduce((sum, w) => sum + w.leaves, 0) + dense.leaves.length;
  assert.equal(covered, 128);
});

test('choosing: a folded subtree is a wedge of a readable row with its fill and label, however short the lines', () => {
  const { tree, names } = balanced(10); // 1024 leaves
  const folded = new Uint8Array(tree.n);
  const v = tree.childrenOf(0)[0];
  folded[v] = 1;
  const frame = frameOfView(tree, names, 0.5, { folded, height: 513 * 0.5 + 24 });
  const wedge = frame.wedges.find((w) => w.node === v);
  assert.ok(wedge && wedge.folded && wedge.fill === rules.foldedFill);
  assert.ok(wedge.baseBottom - wedge.baseTop >= rules.minNameRow);
  assert.ok(frame.texts.some((t) => t.kind === 'summary' && t.node === v && t.text.startsWith('512 leaves: ')));
});

test('texts: none over another, none past the canvas, inner labels clear of the lines', () => {
  const long = 'L'.repeat(300);
  const { tree, names } = parse(`((${long}:1,B:1)0.9957:1,(C:1,(D:1,E:1)0.5:1)1:1);`);
  for (const ky of [6, 12, 40]) {
    const frame = frameOfView(tree, names, ky, { height: 5 * ky + 24 });
    const boxes = frame.texts.map((t) => t.box);
    for (const b of boxes) assert.ok(b.x >= 0 && b.x + b.width <= 800 - rules.margin + 1e-9 && b.y >= 0, JSON.stringify(b));
    for (let i = 0; i < boxes.length; ++i)
      for (let j = i + 1; j < boxes.length; ++j) {
        const a = boxes[i], b = boxes[j];
        assert.ok(!(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height), 'texts overlap');
      }
    const cut = frame.texts.find((t) => t.full === long);
    assert.ok(cut && cut.text.endsWith('…') && cut.text.length < long.length);
  }
});

test('choosing visits only the screen: a caterpillar 20,000 deep zoomed into its middle', () => {
  const n = 20000;
  const parents = new Int32Array(2 * n - 1), units = new Float64Array(2 * n - 1);
  // (l0,(l1,(l2,...))): inner node k at 2k, its leaf at 2k + 1
  for (let k = 0; k < n - 1; ++k) {
    parents[2 * k + 1] = 2 * k; units[2 * k + 1] = k + 1;
    parents[2 * k + 2] = 2 * k; units[2 * k + 2] = k + 1;
  }
  parents[0] = -1;
  const tree = new Tree(parents, units);
  const folded = new Uint8Array(tree.n);
  const rows = place(tree, folded);
  const t = new Transform(1, 20, 0, -10000 * 20);
  const { shown, opened } = choose({ tree, rows, folded, t, height: 600, rules });
  assert.ok(shown.length + opened.length < 200, `${shown.length + opened.length} items for 30 lines`);
  assert.ok(shown.filter((item) => tree.isLeaf(item.node)).length >= 25);
});

test('reshaping: ladderize both ways, rotate, reroot and midpoint root', () => {
  const { tree, names } = parse('((A:1,(B:1,C:1):1):1,D:4);');
  assert.deepEqual(leafNames(ladderize(tree, true), names), ['D', 'A', 'B', 'C']);
  assert.deepEqual(leafNames(ladderize(tree, false), names), ['B', 'C', 'A', 'D']);
  assert.deepEqual(leafNames(rotate(tree, 0), names), ['D', 'A', 'B', 'C']);
  const b = tree.leafNode[1];
  assert.deepEqual(leafNames(rotate(tree, tree.parents[b]), names), ['A', 'C', 'B', 'D']);
  // On the branch above D: the root between D and the rest, its old root passed through.
  const d = tree.leafNode[3];
  const onD = reroot(tree, d);
  assert.deepEqual(leafNames(onD, names), ['D', 'A', 'B', 'C']);
  assert.equal(onD.n, tree.n, 'a root made and one passed through');
  assert.deepEqual(Array.from(onD.childrenOf(0), (v) => onD.leavesIn(v)), [1, 3]);
  const dAt = onD.leafNode[0];
  assert.equal(onD.units[dAt], 2);
  // The distances between leaves do not change: A to D was 1 + 1 + 4.
  const aAt = onD.leafNode[1];
  assert.equal(onD.units[aAt] + onD.units[dAt], 6);
  // On B's branch: B alone on one side.
  const onB = reroot(tree, b, 0.5);
  assert.deepEqual(leafNames(onB, names), ['B', 'C', 'A', 'D']);
  assert.equal(onB.units[onB.leafNode[0]], 0.5);
  assert.equal(onB.units[onB.leafNode[3]], 0.5 + 1 + 1 + 4);
  // The midpoint of the longest path, B (or C) to D at 7: 3.5 from D, on D's branch.
  const middle = midpointRoot(tree);
  const leafUnits = Object.fromEntries(Array.from(middle.leafNode, (v) => [names[middle.id[v]], middle.units[v]]));
  assert.equal(leafUnits.D, 3.5);
  assert.equal(leafUnits.B, 3.5);
  // A label belongs to its branch: rerooted on B, the branch above (B,C), labelled 95, is the
  // one above (A,D) now, and (B,C)'s own is half of B's, which had none.
  const labelled = parse('((A:1,(B:1,C:1)95:1)90:1,D:4)r;');
  const onB2 = reroot(labelled.tree, labelled.tree.leafNode[1]);
  const labelOf = (leavesBelow) => {
    for (let v = 0; v < onB2.n; ++v)
      if (!onB2.isLeaf(v) && leafNames({ leafNode: onB2.leafNode.slice(onB2.firstLeaf[v], onB2.lastLeaf(v) + 1), id: onB2.id }, labelled.names).join() === leavesBelow)
        return labelled.names[onB2.labelId[v]] ?? '';
    return null;
  };
  assert.equal(labelOf('A,D'), '95');
  assert.equal(labelOf('C,A,D'), '');
  // The file's nodes are still named: ids follow them.
  assert.deepEqual(Array.from(middle.leafNode, (v) => middle.id[v] >= 0), [true, true, true, true]);
});

test('the view: fitted, zoomed anywhere and dragged off, it keeps the tree on the screen', async () => {
  const { fitView, settleView, zoomView } = await import('../../../../src/Tools/TreeDrawing/page/view.js');
  const frame = { left: 12, right: 788, top: 12, bottom: 558 };
  const measure = (text, size) => 0.6 * size * text.length;
  for (const depth of [3, 12]) {
    const { tree, names } = balanced(depth);
    const folded = new Uint8Array(tree.n);
    const scene = { tree, rows: place(tree, folded), folded, rules, frame, measure, name: (v) => names[v] || 'leaf' + v };
    const { t: fitted, fit } = fitView(scene);
    assert.ok(Math.abs(fitted.applyY(scene.rows.count) - frame.bottom) < 1e-9, 'the lines fill the height');
    const onScreen = (t) => {
      const drawn = compose({ ...scene, t, width: 800, height: 600, shown: () => '', label: () => '', matches: new Int32Array(0), current: -1 });
      const inside = (x, y) => x >= 0 && x <= 800 && y >= 0 && y <= 600;
      // The length grows only while what is shown fits across: every leaf drawn lies on it.
      assert.ok(drawn.leaves.every((p) => p.x >= 0 && p.x <= 800), 'a leaf drawn off the screen across');
      return drawn.leaves.some((p) => inside(p.x, p.y)) || drawn.nodes.some((p) => inside(p.x, p.y)) ||
        drawn.wedges.some((w) => inside((w.tipX + w.baseX) / 2, (w.baseTop + w.baseBottom) / 2));
    };
    if (depth === 3) {
      const drawn = compose({ ...scene, t: fitted, width: 800, height: 600, shown: () => '', label: () => '', matches: new Int32Array(0), current: -1 });
      for (const text of drawn.texts) assert.ok(text.text === text.full && text.box.x + text.box.width <= frame.right + 1e-9, 'a name cut at the fit');
    }
    for (const [x, y] of [[2, 2], [798, 598], [700, 300], [100, 40]]) {
      let t = fitted;
      for (let step = 0; step < 10; ++step) {
        t = zoomView(scene, t, fit, t.ky * 2, t.invertY(y), y, x);
        assert.ok(onScreen(t), `nothing on the screen after ${step + 1} steps at ${x}, ${y} (${2 ** depth} leaves)`);
        assert.ok(t.ky <= frame.bottom - frame.top + 1e-9, 'a line taller than the screen');
      }
      for (let step = 0; step < 12; ++step) t = zoomView(scene, t, fit, t.ky / 2, t.invertY(y), y, x);
      assert.equal(t.ky, fit.ky, 'zoomed out past the fit');
      for (const [dx, dy] of [[5000, 0], [-5000, 0], [0, 5000], [0, -5000]])
        assert.ok(onScreen(settleView(scene, t.translate(dx, dy))), `dragged off by ${dx}, ${dy}`);
    }
  }
});
