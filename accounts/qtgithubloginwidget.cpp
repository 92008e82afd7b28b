/*
 * Passes the GitHub service description to OAuthLoginWidget; the final true in kService keeps the
 * view hidden until a page has loaded.
 */
#include "qtgithubloginwidget.h"

const OAuthService QtGithubLoginWidget::kService = {
    "Github安全登录验证",
    "/source/plugin/onexin_oauthlogin/open/github/",
    " (Github)",
    "正在加载登录界面，请稍后...",
    "登录成功，正在跳转客户端！",
    true,
};

QtGithubLoginWidget::QtGithubLoginWidget(QWidget *parent)
    : OAuthLoginWidget(kService, parent)
{
}

QtGithubLoginWidget::~QtGithubLoginWidget() = default;
