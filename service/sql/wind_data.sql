-- Sample Wind industry categories (the Wind level-one sectors) and bond
-- rating categories. Loaded after wind.sql.

-- Wind industry categories: stocks (trade type 0).
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100001, '能源', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100002, '材料', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100003, '工业', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100004, '可选消费', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100005, '日常消费', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100006, '医疗保健', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100007, '金融', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100008, '信息技术', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100009, '电信服务', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100010, '公用事业', '', 12, 0, -1, 'wind');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (100011, '房地产', '', 12, 0, -1, 'wind');

-- Bond rating categories: bonds of Shanghai, Shenzhen and the interbank
-- market (trade type 0).
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (160001, '债项评级AAA', '', 1, 0, -1, 'bond_rating');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (160002, '债项评级AA+', '', 1, 0, -1, 'bond_rating');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (160003, '债项评级AA', '', 1, 0, -1, 'bond_rating');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (163001, '主体评级AAA', '', 1, 0, -1, 'bond_rating');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (163002, '主体评级AA+', '', 1, 0, -1, 'bond_rating');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (163003, '主体评级AA', '', 1, 0, -1, 'bond_rating');
INSERT INTO pq_category (category_id, name, description, sys_type, trade_type, institution, kind) VALUES (166001, '担保人评级AAA', '', 1, 0, -1, 'bond_rating');
