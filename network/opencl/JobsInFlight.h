// Network::jobs_in_flight, the count of forward passes between the start of their device wait
// and the end of their completion, with a wait for it to fall to 0 that sleeps rather than spins.
#pragma once

// Raises the count: a pass is about to wait for the device.
void job_started();
// Lowers the count; wakes the waiters when it falls to 0.
void job_finished();
// Returns once the count is 0 (at once when it is).
void wait_until_no_jobs();
