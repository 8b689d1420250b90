#pragma once
// What shows the virtual PC: the SDL window, the terminal or the headless script
// runner. The program calls pump() whenever it looks at the outside world; the
// front-end then moves events in (keys, window close) and shows the picture.

namespace pc {

class Machine;

enum class Pump {
    Poll,      // keyPressed(): a look, never a wait
    KeyWait,   // readKey() with an empty queue: the program waits for a key
    Delay,     // a delay has just passed
    ClockRead  // the clock was read
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual void pump(Machine& machine, Pump why) = 0;
    // Sleeps for a real-time delay while keeping the front-end alive.
    virtual void delay(Machine& machine, int ms);
    // As delay, but ended early by a key reaching the keyboard queue; a front-end
    // without keys of its own sleeps the whole time.
    virtual void waitForKey(Machine& machine, int ms) { delay(machine, ms); }
    // The program has stopped on a screen worth reading (a missing file, an I/O
    // error, a refusal): an operator's front-end keeps it in view until a key or
    // a close. Front-ends that show nothing go straight on.
    virtual void holdStopScreen(Machine&) {}
    // The program has ended (its machine still stands): the last look at its screen.
    virtual void ended(Machine&) {}
};

}  // namespace pc
