#pragma once

class Clock;

// The clock the desk's screens and state holders run their timers on: the system clock, unless a
// test has put its own under the registry entry "clockProvider" before the first use.
Clock *appClock();
