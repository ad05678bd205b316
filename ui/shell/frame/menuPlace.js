// Where a menu opened at a point stands: at the point, or moved left or up
// by what would leave the window, and never beyond its top-left corner.
export function menuPlace(point, menu, view) {
  const left = point.x + menu.width > view.width ? point.x - menu.width : point.x
  const top = point.y + menu.height > view.height ? point.y - menu.height : point.y
  return {
    left: Math.max(0, Math.min(left, view.width - menu.width)),
    top: Math.max(0, Math.min(top, view.height - menu.height)),
  }
}
