# Deployment values: build-time defaults, written into one generated header.
# At run time deploy.ini beside the executable (group "Deployment") overrides them.
set(KORVAN_WEB_HOST "www.astrel.example" CACHE STRING "Maker's web-site host")
set(KORVAN_FORUM_HOST "bbs.astrel.example" CACHE STRING "Forum host (sign-in requests and pages)")
set(KORVAN_SHOP_HOST "shop.astrel.example" CACHE STRING "Maker's shop host")
set(KORVAN_WIKI_HOST "wiki.astrel.example" CACHE STRING "Wiki host of the help page")
set(KORVAN_CONTACT_EMAIL "support@astrel.example" CACHE STRING "Maker's contact e-mail address")
set(KORVAN_GITEE_PREFIX "https://gitee.com" CACHE STRING "Gitee site prefix, no trailing slash")
set(KORVAN_GITHUB_PREFIX "https://github.com" CACHE STRING "GitHub site prefix, no trailing slash")
set(KORVAN_CLIENT_DOWNLOAD_LINK "https://dl.astrel.example/korvan" CACHE STRING "Client-download short link")
set(KORVAN_MANIFEST_URL "https://git.astrel.example/astrel/zqd_resource_manifest.git" CACHE STRING "Default manifest repository URL")
set(KORVAN_UPDATE_SERVER "update.astrel.example" CACHE STRING "Update server address (host or IP)")
set(KORVAN_UPDATE_PORT "11086" CACHE STRING "Update server port")
set(KORVAN_UPDATE_PUBLIC_KEY "" CACHE STRING "Public key that verifies update packages (base64 of 32 bytes)")
set(KORVAN_TRUSTED_CA_FILE "" CACHE STRING "PEM file of further trusted certificate authorities")

configure_file(${CMAKE_CURRENT_LIST_DIR}/deploymentdefaults.h.in
               ${CMAKE_BINARY_DIR}/generated/deploymentdefaults.h @ONLY)
