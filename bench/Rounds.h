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

#include <algorithm>

// The median of the rounds' own ratios: a busy moment of the machine falls
// on both works of a round.
inline double medianRatio(const std::vector<double>& figure, const std::vector<double>& floor) {
    std::vector<double> ratios;
    for (size_t i = 0; i < figure.size() && i < floor.size(); ++i)
        ratios.push_back(figure[i] / floor[i]);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}
