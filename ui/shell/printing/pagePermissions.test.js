import { describe, expect, it } from 'vitest'
import { PermissionFlag } from '../../viewer/pdfjs.js'
import { copyAllowed, printAllowed } from './pagePermissions.js'

const { PRINT, PRINT_HIGH_QUALITY, COPY, MODIFY_CONTENTS } = PermissionFlag

describe('declared permissions', () => {
  it.each([
    ['none declared', null, true, true],
    ['all withheld', new Set(), false, false],
    ['printing only', new Set([PRINT]), true, false],
    ['high-quality printing only', new Set([PRINT_HIGH_QUALITY]), true, false],
    ['copying and editing', new Set([COPY, MODIFY_CONTENTS]), false, true],
  ])('%s', (_, permissions, print, copy) => {
    expect([printAllowed(permissions), copyAllowed(permissions)]).toEqual([print, copy])
  })
})
