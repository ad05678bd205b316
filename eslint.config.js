// Lint for the page (ui/): ESLint's and Vue's recommended rules, with the
// layout left to Prettier, and the one direction between the page's folders:
// the shell may use the viewer and the common modules, the viewer the common
// modules only, and the common modules neither.
import js from '@eslint/js'
import prettier from 'eslint-config-prettier'
import vue from 'eslint-plugin-vue'
import globals from 'globals'

const outOfReach = (folders, message) => ({
  'no-restricted-imports': [
    'error',
    {
      patterns: folders.map((folder) => ({ regex: `^(\\.\\./)+${folder}/`, message })),
    },
  ],
})

export default [
  { ignores: ['ui/public/**'] },
  js.configs.recommended,
  ...vue.configs['flat/recommended'],
  prettier,
  {
    files: ['ui/**/*.{js,vue}'],
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module', globals: globals.browser },
    // The components keep the names the design gives them (App, Reader, Settings).
    rules: { 'vue/multi-word-component-names': 'off' },
  },
  {
    files: ['ui/viewer/**/*.{js,vue}'],
    rules: outOfReach(['shell'], 'The viewer uses ui/common, never the shell.'),
  },
  {
    files: ['ui/common/**/*.{js,vue}'],
    rules: outOfReach(
      ['shell', 'viewer'],
      'ui/common stands alone: the viewer and the shell use it, not the other way.',
    ),
  },
  {
    // Test support that the test runner loads in Node.
    files: ['ui/shell/test-support/browserCommands.js'],
    languageOptions: { globals: globals.node },
  },
]
