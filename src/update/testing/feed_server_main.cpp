// Serves the Windows tests' release feed (windows_feed.h) over HTTPS on
// 127.0.0.1 ("localhost") until its standard input closes:
//   vexa_test_feed_server FOLDER INSTALLER
// writes the certificate authority to FOLDER/test-authority.pem, prints the
// port on one line, and publishes INSTALLER's bytes as the release's
// installer. Like every test server it stops by itself after a minute.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "update/testing/https_server.h"
#include "update/testing/release_signing.h"
#include "update/testing/windows_feed.h"

namespace feed = vexa_pdf_reader::update::testing::windows_feed;
using vexa_pdf_reader::update::testing::HttpsServer;
using vexa_pdf_reader::update::testing::Route;

namespace {

std::string under(const std::string& repository, const std::string& sub_path) {
  return "/" + repository + "/releases/" + sub_path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vexa_test_feed_server FOLDER INSTALLER\n";
    return 2;
  }
  std::ifstream input(argv[2], std::ios::binary);
  const std::string installer((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (!input || installer.empty()) {
    std::cerr << "cannot read " << argv[2] << "\n";
    return 2;
  }
  namespace testing = vexa_pdf_reader::update::testing;
  HttpsServer server(argv[1]);
  const std::string name = testing::official_name(feed::kVersion);
  server.route(under(feed::kRelease, feed::kManifestPath),
               Route{.body = testing::signed_manifest(
                         testing::package_json(feed::kVersion, name, testing::sha256_hex(installer)))});
  server.route(under(feed::kRelease, "download/v" + std::string(feed::kVersion) + "/" + name),
               Route{.body = installer});
  server.route(under(feed::kMoved, feed::kManifestPath),
               Route{.status = 302,
                     .headers = {{"Location", "https://localhost:" + std::to_string(server.port()) +
                                                  under(feed::kRelease, feed::kManifestPath)}}});
  server.route(under(feed::kBroken, feed::kManifestPath), Route{.status = 500, .body = "broken"});
  server.route(under(feed::kPlain, feed::kManifestPath), Route{.body = feed::kPlainBody, .announce_length = false});
  server.route(under(feed::kCut, feed::kManifestPath),
               Route{.body = std::string(feed::kCutAnnounced, 'x'), .sent_bytes = feed::kCutSent});
  std::cout << server.port() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  return 0;
}
