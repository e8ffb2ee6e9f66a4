/*
 * Fixes the event's reset mode and starts its signal as asked.
 */
#include "Event.h"

namespace plat::kernel {

Event::Event(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_signal(initiallySet) {}

}  // namespace plat::kernel
