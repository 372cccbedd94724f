#pragma once

namespace taluvar {

// The steps a sample goes through in the screen capturer, in the order a
// changed frame reaches them; reported as each one ends, for measuring.
enum class CaptureStage {
    dequeued,       // the capture queue took the sample
    gated,          // the unmasked look for a change
    scaled,         // at the stream's size
    windowsAsked,   // on the window queue: the window list is being read
    windowsListed,  // on the window queue: read
    windowsIn,      // the capture queue has the list
    masked,         // what the brain must not see is black, and the gate has looked
    encoded,
};

}  // namespace taluvar
