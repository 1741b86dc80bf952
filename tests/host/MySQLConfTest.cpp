/*
 * Checks the database settings object from three sides: the JSON parameter text it produces, the
 * short text that omits credentials, and reading from a key = value file. The file cases write
 * into a temporary service folder and load by absolute path. Good and refused files are both
 * loaded over objects that already hold values, which shows when old values are replaced and when
 * they stay.
 */
#include <gtest/gtest.h>

#include "host/utils/Bson.h"
#include "host/utils/MySQLConf.h"
#include "tests/support/ServiceFolder.h"

namespace {

TEST(MySQLConf, ParamIsOneEscapedJsonObject) {
    utils::CMySQLConf conf("MySQL", "db.local", 3306, "u\"ser", "p\\a\"ss\n", "risk");
    // Parsing the text back checks the escaping: a bare quote in the user or password would end
    // its string early and upset the parse or the field count of six.
    bson::BSONObj o = bson::fromjson(conf.toParam());
    EXPECT_EQ("MySQL", o["driver"].String());
    EXPECT_EQ("db.local", o["host"].String());
    EXPECT_EQ(3306, o["port"].numberInt());
    EXPECT_EQ("u\"ser", o["user"].String());
    EXPECT_EQ("p\\a\"ss\n", o["password"].String());
    EXPECT_EQ("risk", o["database"].String());
    EXPECT_EQ(6, o.nFields());
    EXPECT_EQ("{\"driver\":\"SQLite3\",\"host\":\"\",\"port\":0,\"user\":\"\",\"password\":\"\",\"database\":\"\"}",
              utils::CMySQLConf().toParam());
}

TEST(MySQLConf, TextHasNoUserAndNoPassword) {
    utils::CMySQLConf conf("MySQL", "db.local", 3306, "admin", "secret", "risk");
    EXPECT_EQ("db.local:3306/risk", conf.toString());
    utils::CMySQLConf copy = conf;
    EXPECT_EQ(conf.toParam(), copy.toParam());
}

TEST(MySQLConf, LoadFile) {
    pqtest::ServiceFolder folder;
    // A # inside a value is kept, the split is at the first =, outer blanks go and enclosing
    // quotes are dropped, so the password reads as a#b = c.
    folder.writeFile("config/db.conf",
                     "# settings\n  driver = SQLite3\nhost=\nport = 0\nuser = \"me\"\npassword = a#b = c\n"
                     "database = ../data/risk.db\n");
    utils::CMySQLConf conf;
    std::string error;
    ASSERT_TRUE(conf.loadFile(folder.root() + "/config/db.conf", &error)) << error;
    EXPECT_EQ("SQLite3", conf.m_strDriver);
    EXPECT_EQ("me", conf.m_strUser);
    EXPECT_EQ("a#b = c", conf.m_strPassword);
    // A relative SQLite path is joined to the folder of the config file, with the .. left in
    // place.
    EXPECT_EQ(folder.root() + "/config/../data/risk.db", conf.m_strDatabase);

    folder.writeFile("config/mysql.conf", "driver=MySQL\nhost=h\nport=3307\ndatabase=rel/db\n");
    ASSERT_TRUE(conf.loadFile(folder.root() + "/config/mysql.conf"));
    EXPECT_EQ("h:3307/rel/db", conf.toString());  // a server database name is not a path
    EXPECT_EQ("", conf.m_strUser);                // keys not in the file take the defaults

    const char* bad[] = {"port = 70000\n", "port = 12x\n", "driver = Oracle\n", "colour = red\n", "no equals\n"};
    for (const char* text : bad) {
        folder.writeFile("config/bad.conf", text);
        utils::CMySQLConf kept("MySQL", "keep", 1, "u", "p", "d");
        EXPECT_FALSE(kept.loadFile(folder.root() + "/config/bad.conf", &error)) << text;
        EXPECT_NE("", error);
        EXPECT_EQ("keep:1/d", kept.toString());
    }
    // A key given twice is refused with its line, whatever the values.
    folder.writeFile("config/twice.conf", "driver = MySQL\n# port\nport = 3306\nhost = h\n port = 3306\n");
    utils::CMySQLConf kept("MySQL", "keep", 1, "u", "p", "d");
    EXPECT_FALSE(kept.loadFile(folder.root() + "/config/twice.conf", &error));
    EXPECT_EQ(folder.root() + "/config/twice.conf:5: the key 'port' is given twice (first on line 3)", error);
    EXPECT_EQ("keep:1/d", kept.toString());
    utils::CMySQLConf missing;
    EXPECT_FALSE(missing.loadFile(folder.root() + "/none.conf"));
}

}  // namespace
