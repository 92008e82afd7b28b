/*
 * Supplies the QQ settings to the shared OAuth sign-in widget, which does all the work from them.
 */
#include "qtqqloginwidget.h"

const OAuthService QtQQLoginWidget::kService = {
    "QQ安全登录验证",
    "/source/plugin/onexin_oauthlogin/open/qq/",
    " (QQ)",
    "正在登录中...",
    "登录成功!",
    false,
};

QtQQLoginWidget::QtQQLoginWidget(QWidget *parent)
    : OAuthLoginWidget(kService, parent)
{
}

QtQQLoginWidget::~QtQQLoginWidget() = default;
