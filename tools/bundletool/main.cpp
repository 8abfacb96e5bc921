// bundletool: builds asset bundles and the manifest bundle from folders of assets.
#include <iostream>
#include <string>
#include <vector>

#include "BundleBuilder.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return bundletool::Run(args, std::cout, std::cerr);
}
