// A fitted file in the layout FITRON leaves: header, the long count line,
// rows finest first. Z-V DL = 20, n = 0.5: CPFT = 100*(D/20)^0.5; SF 1.20,
// so no shape factor is asked.
#pragma once

#include <string>
#include <vector>

namespace zrx_test {

inline const std::vector<std::string> kFittedFile = {
    "SAMPLE A              SSA=  0.74170  ZRX=  0.60330E+11  SF=  1.20",
    "    5       LEAST SQS DL=    20.000 Ds=0.400 n=0.5000 SUM SQS= 0.12345678D-01",
    "     1.000    22.36",
    "     2.000    31.62     9.26   0.01234     0.22    25.00 0.123E+10 0.456E+10",
    "     5.000    50.00    18.38   0.01111     0.20    30.00 0.111E+09 0.333E+10",
    "    10.000    70.71    20.71   0.00999     0.18    35.00 0.222E+08 0.222E+09",
    "    20.000   100.00    29.29   0.00888     0.09    40.00 0.111E+07 0.111E+07",
};

}  // namespace zrx_test
