// What a PDF's declared permissions allow the page to do with it. pdf.js
// gives null for a document that declares none, which allows everything.
import { PermissionFlag } from '../../viewer/pdfjs.js'

// Either print flag allows printing: a document that grants only
// high-quality printing still means to be printed.
export function printAllowed(permissions) {
  return (
    permissions == null || permissions.has(PermissionFlag.PRINT) || permissions.has(PermissionFlag.PRINT_HIGH_QUALITY)
  )
}

export function copyAllowed(permissions) {
  return permissions == null || permissions.has(PermissionFlag.COPY)
}
