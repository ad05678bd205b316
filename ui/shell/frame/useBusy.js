// The shell's busy flag: an open, a conversion or its output dialog, the
// print dialog or a print being prepared, a page-image copy, or the update
// flow. Each feature raises its own flag; while any is up, tabs, modes, the
// open, print and settings buttons and the conversion options are disabled,
// and new opens wait in the queue.
import { computed, reactive, ref } from 'vue'

export function useBusy() {
  const opening = ref(false)
  const work = reactive({
    converting: false,
    choosingOutput: false,
    printOpen: false,
    printPreparing: false,
    copying: false,
    updating: false,
  })
  const busy = computed(() => opening.value || Object.values(work).some(Boolean))
  return { opening, work, busy }
}
