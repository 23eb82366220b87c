// The tree as the page holds it: nodes in the order of the text (a parent before its children),
// each with its distance from the root in tree units, and the tables that the layout walks.
// A reshaped tree (rerooted, ladderized, rotated) is a new Tree; `id[v]` is the node of the file
// that node v shows (-1 for a root that a reroot made), so that the texts stay the file's, and
// `labelId[v]` the node whose inner label belongs to v's branch: a label says something of a
// branch (a support), so a reroot moves the labels on the way to the old root down by one.

export class Tree {
  constructor(parents, units, id = null, labelId = null) {
    const n = parents.length;
    this.n = n;
    this.parents = parents;
    this.units = units;
    this.id = id || Int32Array.from({ length: n }, (_, v) => v);
    this.labelId = labelId || this.id;
    const childCount = new Int32Array(n);
    for (let v = 1; v < n; ++v) ++childCount[parents[v]];
    const childStart = new Int32Array(n + 1);
    for (let v = 0; v < n; ++v) childStart[v + 1] = childStart[v] + childCount[v];
    const children = new Int32Array(Math.max(n - 1, 0));
    const next = childStart.slice(0, n);
    for (let v = 1; v < n; ++v) children[next[parents[v]]++] = v;
    const leafOf = new Int32Array(n).fill(-1);
    let leafCount = 0;
    for (let v = 0; v < n; ++v) if (childCount[v] === 0) leafOf[v] = leafCount++;
    const leafNode = new Int32Array(leafCount);
    for (let v = 0; v < n; ++v) if (leafOf[v] >= 0) leafNode[leafOf[v]] = v;
    // Each subtree's last node and first leaf, and its farthest reach in units.
    const lastNode = new Int32Array(n);
    const far = Float64Array.from(units);
    for (let v = n - 1; v >= 0; --v) {
      lastNode[v] = childCount[v] === 0 ? v : lastNode[children[childStart[v + 1] - 1]];
      if (v > 0 && far[v] > far[parents[v]]) far[parents[v]] = far[v];
    }
    const firstLeaf = new Int32Array(n);
    for (let v = n - 1; v >= 0; --v)
      firstLeaf[v] = childCount[v] === 0 ? leafOf[v] : firstLeaf[children[childStart[v]]];
    Object.assign(this, { childStart, children, leafOf, leafNode, leafCount, lastNode, far, firstLeaf });
  }

  isLeaf(v) { return this.childStart[v + 1] === this.childStart[v]; }
  childrenOf(v) { return this.children.subarray(this.childStart[v], this.childStart[v + 1]); }
  leavesIn(v) { return this.leafOf[this.lastNode[v]] - this.firstLeaf[v] + 1; }
  lastLeaf(v) { return this.leafOf[this.lastNode[v]]; }
  get farthest() { return this.n > 0 ? this.far[0] : 0; }

  // The local node of each node of the file (-1 where it is not in this tree).
  localOf(count) {
    const local = new Int32Array(count).fill(-1);
    for (let v = 0; v < this.n; ++v) if (this.id[v] >= 0) local[this.id[v]] = v;
    return local;
  }
}

// A tree from `root` and the children of each node with their branches (`kids(v)`, pairs of
// node and length in their new order), numbered again in the order of a walk; `id(v)` is the
// node of the file. Iterative, so that a caterpillar a million deep is reshaped too.
function rebuild(count, root, kids, id, labelOf = id) {
  const parents = new Int32Array(count);
  const units = new Float64Array(count);
  const ids = new Int32Array(count);
  const labelIds = new Int32Array(count);
  const stack = [[root, -1, 0]];
  let at = 0;
  while (stack.length > 0) {
    const [v, parent, u] = stack.pop();
    const own = at++;
    parents[own] = parent;
    units[own] = u;
    ids[own] = id(v);
    labelIds[own] = labelOf(v);
    const list = kids(v);
    for (let k = list.length - 1; k >= 0; --k) stack.push([list[k][0], own, u + list[k][1]]);
  }
  return new Tree(parents.slice(0, at), units.slice(0, at), ids.slice(0, at), labelIds.slice(0, at));
}

const branchOf = (tree) => (v) => tree.units[v] - tree.units[tree.parents[v]];

function reordered(tree, order) {
  const branch = branchOf(tree);
  return rebuild(tree.n, 0, (v) => order(v).map((c) => [c, branch(c)]), (v) => tree.id[v], (v) => tree.labelId[v]);
}

// Every node's children ordered by their leaf count, fewest first (`fewestFirst`) or most; ties
// keep their order.
export function ladderize(tree, fewestFirst) {
  const sign = fewestFirst ? 1 : -1;
  return reordered(tree, (v) => Array.from(tree.childrenOf(v)).sort((a, b) => sign * (tree.leavesIn(a) - tree.leavesIn(b))));
}

// The children of `node` in the opposite order.
export function rotate(tree, node) {
  return reordered(tree, (v) => { const list = Array.from(tree.childrenOf(v)); return v === node ? list.reverse() : list; });
}

// The tree hung from a new root on the branch above `node`, `along` of the way up from the node
// (0..1). The old root, left with one child, is passed through: its two branches become one.
// `byDepth`: every branch counts 1, the new root's two halves too.
export function reroot(tree, node, along = 0.5, byDepth = false) {
  if (!(node > 0 && node < tree.n)) return tree;
  const n = tree.n;
  const root = n; // the new node
  const branch = byDepth ? () => 1 : branchOf(tree);
  // The path from node's parent up to the old root, and on it the child it was reached from.
  const below = new Int32Array(n).fill(-1);
  for (let c = node, a = tree.parents[node]; a >= 0; c = a, a = tree.parents[a]) below[a] = c;
  const cut = branch(node);
  const pass = tree.childrenOf(0).length === 2;
  // The children of v once the tree hangs from the new root, with their branches.
  const oriented = (v) => {
    if (v === root) return [[node, cut * along], [tree.parents[node], cut * (1 - along)]];
    const list = [];
    for (const c of tree.childrenOf(v)) if (c !== below[v]) list.push([c, branch(c)]);
    if (below[v] >= 0 && v !== 0) list.push([tree.parents[v], branch(v)]);
    return list;
  };
  const kids = (v) => oriented(v).flatMap(([c, length]) => {
    if (c !== 0 || !pass) return [[c, length]];
    const [[other, more]] = oriented(0); // the old root's one child left
    return [[other, length + more]];
  });
  // On the way up, a node's branch is the one its child on the way had: so is its label.
  const labelOf = (v) => {
    if (v === root) return -1;
    const c = below[v];
    return c < 0 ? tree.labelId[v] : tree.isLeaf(c) ? -1 : tree.labelId[c];
  };
  return rebuild(n + 1, root, kids, (v) => (v === root ? -1 : tree.id[v]), labelOf);
}

// Distances along the branches from `from` to every node, the tree taken as undirected.
function distancesFrom(tree, from, branch) {
  const d = new Float64Array(tree.n).fill(-1);
  const stack = [from];
  d[from] = 0;
  while (stack.length > 0) {
    const v = stack.pop();
    const p = tree.parents[v];
    if (p >= 0 && d[p] < 0) { d[p] = d[v] + branch(v); stack.push(p); }
    for (const c of tree.childrenOf(v)) if (d[c] < 0) { d[c] = d[v] + branch(c); stack.push(c); }
  }
  return d;
}

function farthestLeaf(tree, d) {
  let best = tree.leafNode[0];
  for (const v of tree.leafNode) if (d[v] > d[best]) best = v;
  return best;
}

// The tree rooted halfway along its longest path between two leaves; unchanged when the tree
// has fewer than two leaves or its root already lies there.
export function midpointRoot(tree, byDepth = false) {
  if (tree.leafCount < 2) return tree;
  const branch = byDepth ? () => 1 : branchOf(tree);
  const a = farthestLeaf(tree, distancesFrom(tree, tree.leafNode[0], branch));
  const fromA = distancesFrom(tree, a, branch);
  const b = farthestLeaf(tree, fromA);
  const total = fromA[b], half = total / 2;
  const within = (x, v) => x <= v && v <= tree.lastNode[x];
  // Up from each end to where the two paths meet: the branch that holds the middle.
  for (const [end, other] of [[a, b], [b, a]]) {
    const fromEnd = (x) => (end === a ? fromA[x] : total - fromA[x]);
    for (let v = end; !within(v, other); v = tree.parents[v]) {
      const p = tree.parents[v];
      if (fromEnd(p) >= half) {
        if (p === 0 && fromEnd(p) === half) return tree;
        const length = branch(v);
        return reroot(tree, v, length > 0 ? (half - fromEnd(v)) / length : 0.5, byDepth);
      }
    }
  }
  return tree;
}
