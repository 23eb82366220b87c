// The view: one immutable transform from the tree's coordinates (units across, lines down) to
// the screen's CSS pixels, x = x0 + u * kx and y = y0 + r * ky. Gestures build a new one.

export class Transform {
  constructor(kx, ky, x, y) {
    this.kx = kx; this.ky = ky; this.x = x; this.y = y;
    Object.freeze(this);
  }

  apply([u, r]) { return [this.x + u * this.kx, this.y + r * this.ky]; }
  applyX(u) { return this.x + u * this.kx; }
  applyY(r) { return this.y + r * this.ky; }
  invert([px, py]) { return [(px - this.x) / this.kx, (py - this.y) / this.ky]; }
  invertY(py) { return (py - this.y) / this.ky; }

  translate(dx, dy) { return new Transform(this.kx, this.ky, this.x + dx, this.y + dy); }

  // Scaled to kx, ky about the screen point p, which keeps the tree point under it.
  scaleTo(kx, ky, [px, py]) {
    const [u, r] = this.invert([px, py]);
    return new Transform(kx, ky, px - u * kx, py - r * ky);
  }

  equals(t) { return t.kx === this.kx && t.ky === this.ky && t.x === this.x && t.y === this.y; }
}

const clamp = (value, low, high) => Math.min(Math.max(value, low), high);

// `t` moved the least so that the content [left, right] x [top, bottom] (screen pixels under t)
// keeps to the screen [x0, x1] x [y0, y1]: within it where it fits, else covering it.
export function constrain(t, content, screen) {
  const shift = (low, high, s0, s1) => {
    if (high - low <= s1 - s0) return clamp(0, s0 - low, s1 - high);
    return clamp(0, s1 - high, s0 - low);
  };
  const dx = shift(content.left, content.right, screen.x0, screen.x1);
  const dy = shift(content.top, content.bottom, screen.y0, screen.y1);
  return dx === 0 && dy === 0 ? t : t.translate(dx, dy);
}
