#pragma once

#include <functional>
#include <vector>

// Runs the works of one round, each round starting one work further on, so
// that no work always follows the same one (on a shared machine the one
// after a pause runs faster).
inline void runInTurns(int round, const std::vector<std::function<void()>>& works) {
    for (size_t i = 0; i < works.size(); ++i)
        works[(round + i) % works.size()]();
}
