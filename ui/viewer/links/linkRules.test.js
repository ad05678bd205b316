import { describe, expect, it } from 'vitest'
import { isWebLink, namedActionPage } from './linkRules.js'

describe('isWebLink', () => {
  it.each([
    ['https://example.com/', true],
    ['http://example.com', true],
    ['mailto:someone@example.com', true],
    ['HTTPS://EXAMPLE.COM/', true],
    ['MailTo:someone@example.com', true],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
    ['ftp://example.com/', false],
    ['tel:+123', false],
    ['httpx://example.com', false],
    ['xhttps://example.com', false],
    ['page.html', false],
    ['/https://example.com', false],
    ['', false],
    [undefined, false],
    [42, false],
  ])('%j: %s', (url, expected) => {
    expect(isWebLink(url)).toBe(expected)
  })
})

describe('namedActionPage', () => {
  it.each([
    ['NextPage', 3, 10, 4],
    ['NextPage', 9, 10, 10],
    ['NextPage', 10, 10, 10],
    ['PrevPage', 3, 10, 2],
    ['PrevPage', 2, 10, 1],
    ['PrevPage', 1, 10, 1],
    ['FirstPage', 7, 10, 1],
    ['LastPage', 7, 10, 10],
    ['Print', 7, 10, null],
    ['GoToPage', 7, 10, null],
  ])('%s from page %i of %i: %j', (action, current, count, page) => {
    expect(namedActionPage(action, current, count)).toBe(page)
  })
})
