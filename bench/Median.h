#pragma once

// The median the benchmarks report of their repeated timings: a run that another process
// disturbed moves it no more than any other single run. With an even count it is the upper
// of the two middle values. Any thread.

#include <algorithm>
#include <cstddef>
#include <vector>

inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}
