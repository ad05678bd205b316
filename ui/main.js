import { createApp } from 'vue'
import App from './shell/App.vue'
import './styles/app.css'

createApp(App).mount('#app')
