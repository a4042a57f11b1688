#pragma once

// Creates every window, the data module and the reports in their fixed order
// behind the splash window, runs the event loop, and destroys them all when
// it ends. Returns the exit status: 0 after a normal end, 1 when start-up
// failed (after the "Application Error" box). Needs the application object.
int RunProgram();

// For tests and benchmarks, which drive the windows between these calls:
// the creation steps alone, splash included (it stays up); throws when a
// step fails.
void CreateProgramObjects();
// Closes and destroys the splash, as start-up does before the event loop.
void CloseSplash();
// Destroys whatever was created, in the reverse order.
void DestroyProgramObjects();
