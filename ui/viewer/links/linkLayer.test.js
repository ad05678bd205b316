import { describe, expect, it } from 'vitest'
import { AnnotationType } from '../pdfjs.js'
import { pageLinks } from './linkLayer.js'

describe('pageLinks', () => {
  const link = (fields) => ({ annotationType: AnnotationType.LINK, ...fields })
  it.each([
    ['a web address', link({ url: 'https://example.com/' }), true],
    ['a place', link({ dest: 'chapter' }), true],
    ['a named action', link({ action: 'NextPage' }), true],
    ['an address pdf.js found unsafe', link({ unsafeUrl: 'file:///etc/passwd' }), false],
    ['a script action only', link({ actions: new Map([['Action', ['app.alert(1)']]]) }), false],
    ['an attachment', link({ attachment: { filename: 'a.txt' }, dest: 'x' }), false],
    ['a switch of layers', link({ setOCGState: { state: [] }, dest: 'x' }), false],
    ['a form field', { annotationType: AnnotationType.WIDGET, url: 'https://example.com/' }, false],
    ['a text note', { annotationType: AnnotationType.TEXT, dest: 'chapter' }, false],
  ])('%s: %s', (_, annotation, kept) => {
    expect(pageLinks([annotation])).toEqual(kept ? [annotation] : [])
  })
})
