// How many CPUs this process's threads may run on, for sizing the pools of worker threads.
#pragma once

namespace vexatune {

/// The CPUs the calling thread may run on (`taskset`, a container's CPU set), which may be far
/// fewer than the machine's std::thread::hardware_concurrency(): threads beyond them only take
/// turns. At least 1.
int usableCpus();

}  // namespace vexatune
