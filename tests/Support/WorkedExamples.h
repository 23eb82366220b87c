#pragma once
// The reader's and the writer's worked examples, shared by the tests of both sides.

#include <string>

namespace KivTest
{

// A file the reader accepts, with a skipped block, a lower-case header, comments and quotes; it
// reads as kReadExampleNewick with the entries 1 Alpha, 2 Beta_1, 3 Gamma.
inline const std::string kReadExample = "#NEXUS\n"
                                        "BEGIN TAXA;\n"
                                        "  DIMENSIONS NTAX=3;\n"
                                        "END;\n"
                                        "begin trees; [exported]\n"
                                        "  TRANSLATE\n"
                                        "    1 Alpha,\n"
                                        "    2 'Beta_1',\n"
                                        "    3 Gamma;\n"
                                        "  TREE tree = [&R] (1:0.5,(2:0.25,3:0.25):0.5);\n"
                                        "END;\n";
inline const std::string kReadExampleNewick = "(1:0.5,(2:0.25,3:0.25):0.5);";

// What the writer makes of the record read from kReadExample.
inline const std::string kReadExampleWritten = "#NEXUS\n"
                                               "BEGIN TREES;\n"
                                               "\tTRANSLATE\n"
                                               "\t\t1 Alpha,\n"
                                               "\t\t2 'Beta_1',\n"
                                               "\t\t3 Gamma;\n"
                                               "\tTREE tree = (1:0.5,(2:0.25,3:0.25):0.5);\n"
                                               "END;\n";

// The writer's example: the record ((1,2),10); with 1 alpha beta, 10 gamma_delta, 2 it's.
inline const std::string kWriteExampleNewick = "((1,2),10);";
inline const std::string kWriteExample = "#NEXUS\n"
                                         "BEGIN TREES;\n"
                                         "\tTRANSLATE\n"
                                         "\t\t1 alpha_beta,\n"
                                         "\t\t10 'gamma_delta',\n"
                                         "\t\t2 its;\n"
                                         "\tTREE tree = ((1,2),10);\n"
                                         "END;\n";

} // namespace KivTest
