// The conversion panel's rules that need no state: proposed output names and
// the request sent to the host.

const pdfEnding = /\.pdf$/i

// The name the save dialog proposes: a final ".pdf" (any case) replaced; a
// name without it stays as it is.
export function defaultOutputName(name, kind, lang) {
  if (!pdfEnding.test(name)) return name
  const ending = kind === 'word' ? '.docx' : lang === 'en' ? '_compressed.pdf' : '_压缩.pdf'
  return name.replace(pdfEnding, ending)
}

export function outputFilters(kind, lang) {
  const en = lang === 'en'
  if (kind === 'word') return [{ name: en ? 'Word document' : 'Word 文档', extensions: ['docx'] }]
  return [{ name: en ? 'PDF document' : 'PDF 文档', extensions: ['pdf'] }]
}

// The pages field of an image export: empty for all pages; a custom text goes
// exactly as typed, since the converter is the one that judges it.
function pagesFor({ scope, customPages }, currentPage) {
  if (scope === 'current') return String(currentPage)
  if (scope === 'custom') return customPages
  return ''
}

// `doc`: the loaded document; `settings`: the panel's options.
export function conversionRequest(kind, doc, settings, currentPage) {
  const base = { id: doc.id, kind, output: settings.output }
  if (kind === 'compress') return { ...base, compression: settings.compression }
  return {
    ...base,
    format: settings.format,
    dpi: settings.dpi,
    password: doc.password ?? '',
    pages: kind === 'images' ? pagesFor(settings, currentPage) : '',
  }
}
