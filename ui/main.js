import { createApp } from 'vue'
import { markOnce } from './common/timeline.js'
import { installTooltips } from './common/tooltips.js'
import App from './shell/App.vue'
import './styles/app.css'

markOnce('vexa:script')
createApp(App).mount('#app')
installTooltips()
markOnce('vexa:mounted')
