// The toast's form of a failure of the page's own work (printing, copying):
// the page's own messages and host texts as they are; anything the browser
// or pdf.js raised as its type name and message, so that an unexpected
// failure can still be told apart.
export function failureText(error) {
  if (typeof error === 'string' || (error && typeof error.chinese === 'string')) return error
  if (error && typeof error.name === 'string' && typeof error.message === 'string')
    return `${error.name}: ${error.message}`
  return String(error)
}
