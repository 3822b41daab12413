# What a Debian system expects of an installed desktop program beside the executables: manual
# pages, bash completion, AppStream metainfo, a MIME type for profiles, the copyright file and
# changelog; and the CPack set-up that makes quorvane_<version>_amd64.deb of it all
# (scripts/package.sh).

set(QRV_APP_ID io.github.quorvane.Quorvane)
set(QRV_MAINTAINER "The Quorvane developers <quorvane@users.noreply.github.com>")
set(QRV_HOMEPAGE https://github.com/quorvane/quorvane)
set(QRV_RELEASE_DATE 2026-12-13)
set(QRV_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")
# No licence has been chosen yet; the copyright file says so.
set(QRV_PROJECT_LICENSE LicenseRef-proprietary)
set(QRV_SCREENSHOT docs/screenshots/main-window.png)
if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${QRV_SCREENSHOT}")
    message(FATAL_ERROR "The metainfo's screenshot ${QRV_SCREENSHOT} is missing")
endif()

set(qrv_packaging "${PROJECT_SOURCE_DIR}/resources/packaging")
set(qrv_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/quorvane")

# Manual pages: scdoc sources in docs/man, turned into roff and compressed as Debian wants them
# (gzip -n: no time stamp, so the same sources give the same package).
find_program(QRV_SCDOC scdoc)
find_program(QRV_GZIP gzip REQUIRED)
if(NOT QRV_SCDOC)
    message(FATAL_ERROR "scdoc is needed for the manual pages: sudo apt-get install scdoc "
                        "(scripts/install-deps.sh installs it)")
endif()
set(qrv_man_pages)
foreach(page quorvane.1 quorvane-cli.1)
    set(source "${PROJECT_SOURCE_DIR}/docs/man/${page}.scd")
    set(roff "${CMAKE_BINARY_DIR}/man/${page}")
    add_custom_command(OUTPUT "${roff}" "${roff}.gz"
                       COMMAND sh -c "\"$1\" < \"$2\" > \"$3\" && \"$4\" -9n -c \"$3\" > \"$3.gz\""
                               sh "${QRV_SCDOC}" "${source}" "${roff}" "${QRV_GZIP}"
                       DEPENDS "${source}" VERBATIM)
    list(APPEND qrv_man_pages "${roff}")
    install(FILES "${roff}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/man")
add_custom_target(qrv_man_pages ALL DEPENDS ${qrv_man_pages})

install(FILES "${qrv_packaging}/quorvane-cli.bash" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME quorvane-cli)

if(QRV_BUILD_GUI)
    configure_file("${qrv_packaging}/${QRV_APP_ID}.metainfo.xml.in" "${CMAKE_BINARY_DIR}/${QRV_APP_ID}.metainfo.xml" @ONLY)
    install(FILES "${CMAKE_BINARY_DIR}/${QRV_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    install(FILES "${qrv_packaging}/quorvane-mime.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
            RENAME quorvane.xml)
endif()

configure_file("${qrv_packaging}/changelog.in" "${CMAKE_BINARY_DIR}/changelog" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/changelog.gz"
                   COMMAND sh -c "\"$1\" -9n -c \"$2\" > \"$2.gz\"" sh "${QRV_GZIP}" "${CMAKE_BINARY_DIR}/changelog"
                   DEPENDS "${CMAKE_BINARY_DIR}/changelog" VERBATIM)
add_custom_target(qrv_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/changelog.gz")
install(FILES "${qrv_packaging}/copyright" "${CMAKE_BINARY_DIR}/changelog.gz" DESTINATION "${qrv_doc_dir}")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${QRV_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorvane_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QRV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QRV_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The file manager's Open and the program's links need the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The summary line, then the long description (CPack indents it as the control file needs).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "risk profiles of an organisation, weighted and reported
Quorvane keeps an organisation's risk profile: a tree of risks, each weighted
among its siblings and broken down into subrisks, with tolerable levels, due
dates, managers, budgets, notes and references. It computes risk values up the
tree, shows where treatment takes most off the top risk and what in a profile
is inconsistent, and writes HTML and CSV reports.

The package holds the desktop program quorvane, the command-line tool
quorvane-cli for scripts, and sample profiles.")
# Debian ships binaries without symbols (lintian: unstripped-binary-or-object).
set(CPACK_STRIP_FILES ON)
include(CPack)
