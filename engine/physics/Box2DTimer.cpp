// Box2D times every phase of its step for its profile (b2World::GetProfile)
// with gettimeofday: half a dozen clock reads per step, a tenth of a busy
// headless run. We never read that profile, so the program supplies its own
// b2Timer, which reads no clock; the dynamic linker binds Box2D's calls to
// it ahead of the library's copy. Box2D's profile then reports zero times;
// everything else about the step is unchanged.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
