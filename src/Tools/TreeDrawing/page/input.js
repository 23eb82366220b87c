// The pointer, the wheel, pinches and keys, turned into the page's gestures.

// Pixels of a wheel event, whatever unit it counts in.
export const wheelPixels = (e, pageHeight) => (e.deltaMode === 1 ? e.deltaY * 16 : e.deltaMode === 2 ? e.deltaY * pageHeight : e.deltaY);

export function connectInput({ canvas, tip, searchBox, hover, click, panBy, zoomAt, step, runSearch, resize }) {
  const pointers = new Map();
  let press = null;
  const local = (e) => { const r = canvas.getBoundingClientRect(); return { x: e.clientX - r.left, y: e.clientY - r.top }; };

  canvas.addEventListener('pointerdown', (e) => {
    canvas.setPointerCapture(e.pointerId);
    pointers.set(e.pointerId, local(e));
    press = pointers.size === 1 ? { ...local(e), moved: 0 } : null;
    canvas.classList.add('dragging');
  });
  canvas.addEventListener('pointermove', (e) => {
    const p = local(e);
    const before = pointers.get(e.pointerId);
    if (!before) return hover(p.x, p.y);
    tip.hidden = true;
    if (pointers.size === 1) {
      if (press) press.moved += Math.abs(p.x - before.x) + Math.abs(p.y - before.y);
      pointers.set(e.pointerId, p);
      panBy(p.x - before.x, p.y - before.y);
    } else if (pointers.size === 2) {
      // A pinch: zoom by the change of the fingers' distance about their middle, and follow the
      // middle where it moves, so that what lies under the fingers stays under them.
      const other = [...pointers.entries()].find(([id]) => id !== e.pointerId)[1];
      const d0 = Math.hypot(before.x - other.x, before.y - other.y);
      const d1 = Math.hypot(p.x - other.x, p.y - other.y);
      pointers.set(e.pointerId, p);
      const x0 = (before.x + other.x) / 2, y0 = (before.y + other.y) / 2;
      if (d0 > 0) zoomAt(x0, y0, d1 / d0);
      panBy((p.x + other.x) / 2 - x0, (p.y + other.y) / 2 - y0);
    }
  });
  const release = (e) => {
    if (!pointers.has(e.pointerId)) return;
    pointers.delete(e.pointerId);
    if (pointers.size === 0) canvas.classList.remove('dragging');
    if (press && press.moved < 4 && e.type === 'pointerup') { const p = local(e); click(p.x, p.y); }
    press = null;
  };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('pointerleave', () => { if (pointers.size === 0) tip.hidden = true; });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    const p = local(e);
    zoomAt(p.x, p.y, Math.exp(-wheelPixels(e, canvas.clientHeight) * 0.002));
  }, { passive: false });

  searchBox.addEventListener('input', () => runSearch(searchBox.value));
  searchBox.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      step(e.shiftKey || e.key === 'ArrowUp' ? -1 : 1);
    }
  });
  document.getElementById('next').addEventListener('click', () => step(1));
  document.getElementById('previous').addEventListener('click', () => step(-1));
  document.addEventListener('keydown', (e) => {
    if (e.key === '/' && document.activeElement !== searchBox) {
      e.preventDefault();
      searchBox.focus();
      searchBox.select();
    } else if (e.key === 'Escape') {
      searchBox.value = '';
      runSearch('');
      searchBox.blur();
    }
  });
  window.addEventListener('resize', resize);
}
